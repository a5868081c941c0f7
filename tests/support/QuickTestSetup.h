#pragma once

#include <functional>

class QQmlEngine;

namespace kbtest {

// A hook that a Qt Quick Test runner calls once its QML engine exists, before
// the tests load: the place to register context objects or fixtures.
using QmlSetupHook = std::function<void(QQmlEngine*)>;

void registerQmlSetupHook(QmlSetupHook hook);
void runQmlSetupHooks(QQmlEngine* engine);

struct QmlSetupRegistrar {
    explicit QmlSetupRegistrar(QmlSetupHook hook) { registerQmlSetupHook(std::move(hook)); }
};

} // namespace kbtest

#define KB_QUICK_TEST_SETUP_CAT2(a, b) a##b
#define KB_QUICK_TEST_SETUP_CAT(a, b) KB_QUICK_TEST_SETUP_CAT2(a, b)
#define KB_QUICK_TEST_SETUP(fn) \
    static ::kbtest::QmlSetupRegistrar KB_QUICK_TEST_SETUP_CAT(kbQmlSetup_, __LINE__)(fn)
