#pragma once

// The account tables of the login's tests: a table of the least iteration
// count the file accepts, whose accounts cover the window order's cases, saved
// once for the test case.
#include "app/AccountTable.h"

#include <QTemporaryDir>
#include <QTest>

namespace accounttabletest {

using namespace corvane::hmi;

// The least count the table accepts.
inline constexpr int kFastIterations = AccountTable::kMinIterations;

inline AccountTable sampleTable()
{
    AccountTable t;
    t.addEntry(AccountTable::makeEntry(QStringLiteral("Keys"), QStringLiteral("k-pw"), LoginTarget::Keystone, kFastIterations));
    t.addEntry(AccountTable::makeEntry(QStringLiteral("alice"), QStringLiteral("user-pw"), LoginTarget::UserWindow, kFastIterations));
    t.addEntry(AccountTable::makeEntry(QStringLiteral("eng"), QStringLiteral("eng-pw"), LoginTarget::EngineeringWindow, kFastIterations));
    // Same account as the user entry, other password, later window.
    t.addEntry(AccountTable::makeEntry(QStringLiteral("alice"), QStringLiteral("serial-pw"), LoginTarget::Serial10, kFastIterations));
    t.addEntry(AccountTable::makeEntry(QStringLiteral("can"), QStringLiteral("c2"), LoginTarget::CanFd2, kFastIterations));
    // Same account and password for two windows: the earlier window wins.
    t.addEntry(AccountTable::makeEntry(QStringLiteral("twin"), QStringLiteral("same"), LoginTarget::Serial4, kFastIterations));
    t.addEntry(AccountTable::makeEntry(QStringLiteral("twin"), QStringLiteral("same"), LoginTarget::CanFd1, kFastIterations));
    return t;
}


struct AccountTableFixture {
    // For the test's initTestCase().
    void saveSampleTable()
    {
        QVERIFY(dir_.isValid());
        tablePath_ = dir_.filePath(QStringLiteral("accounts.json"));
        QVERIFY(sampleTable().save(tablePath_));
    }

    QTemporaryDir dir_;
    QString tablePath_;
};

} // namespace accounttabletest
