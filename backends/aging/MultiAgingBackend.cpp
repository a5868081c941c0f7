#include "backends/aging/MultiAgingBackend.h"

#include <QJSEngine>

namespace corvane::hmi {

MultiAgingBackend* MultiAgingBackend::s_instance = nullptr;

MultiAgingBackend::MultiAgingBackend(QObject* parent)
    : QObject(parent)
{
    s_instance = this;
}

MultiAgingBackend::~MultiAgingBackend()
{
    if (s_instance == this)
        s_instance = nullptr;
}

MultiAgingBackend* MultiAgingBackend::instance() { return s_instance; }

MultiAgingBackend* MultiAgingBackend::create(QQmlEngine*, QJSEngine*)
{
    if (s_instance)
        QJSEngine::setObjectOwnership(s_instance, QJSEngine::CppOwnership);
    return s_instance;
}

} // namespace corvane::hmi
