#pragma once
// Demo data of the suite's database: two companies with their users, rights, organisation trees,
// cost centres, zones, political division, street nomenclature, employees with contracts and
// positions, and physical work locations with their employees. Deterministic for a seed.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

/// Rows of one table; each row holds one value per column, in column order. Values are QString,
/// int, qint64, double, QDate, QDateTime, QByteArray, or Null() for NULL.
struct DemoTable {
    QString Name;
    QStringList Columns;
    QList<QVariantList> Rows;
};

struct DemoOptions {
    /// Employees of both companies together (about four in five work for company 1).
    int Employees = 300;
    quint32 Seed = 1;
    /// Physical work locations of both companies together (about four in five for company 1);
    /// 0 or fewer than the working dependencies: one per working dependency and a few more.
    int Locations = 0;
};

/// The demo tables, in an order in which every referenced row comes before its references.
QList<DemoTable> GenerateDemoData(const DemoOptions& options);
