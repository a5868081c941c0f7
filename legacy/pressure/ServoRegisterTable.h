#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Registers of the bus servo behind each joint of the ten-joint serial hand,
// keyed by the joint's label ("1#大拇指侧摆" ... "10#小指弯曲"); each row is a
// parameter row (ParameterRow.h). Built on first use, then only read.
const QMap<QString, QList<QStringList>>& servoRegisterTable();
