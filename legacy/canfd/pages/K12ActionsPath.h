#pragma once

#include <QString>

// Where the 12-joint pages find the actions file: "actions.json" beside the
// executable. Tests point it at a folder of their own, since test programs
// share one executable folder.
namespace k12pages {

QString actionsPath();
void setActionsPathForTest(const QString& path); // empty: back to the default

} // namespace k12pages
