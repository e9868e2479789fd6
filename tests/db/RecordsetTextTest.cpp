/*
 * Checks Recordset::textOf, the text a value takes for a given field type. Plain decimal strings
 * in Numeric and Double columns lose trailing zeros, a trailing point, a leading plus and outer
 * spaces. Any other text stays as it is. Timestamps and dates take slash forms, and a null variant
 * gives empty text.
 */
#include "db/Recordset.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace rzt::db;

TEST(RecordsetTextTest, ValuesTakeTheirOrdinaryTextForm)
{
    const struct
    {
        QVariant value;
        // The field type code, not the variant's own type, decides the treatment: "12.50" trims to
        // 12.5 as Numeric but stays "12.50" as VarWChar.
        int type;
        const char *text;
    } cases[] = {
        // Exact decimals, as the drivers hand them over: trailing zeros go.
        {QStringLiteral("12.50"), FieldType::Numeric, "12.5"},
        {QStringLiteral("100.00"), FieldType::Double, "100"},
        {QStringLiteral("-3.000"), FieldType::Numeric, "-3"},
        {QStringLiteral("+7.10"), FieldType::Numeric, "7.1"},
        {QStringLiteral("0.0500"), FieldType::Numeric, "0.05"},
        {QStringLiteral("-0.00"), FieldType::Numeric, "0"},
        {QStringLiteral(" 4.20 "), FieldType::Numeric, "4.2"},
        {QStringLiteral("12."), FieldType::Numeric, "12"},
        {QStringLiteral("1200"), FieldType::Numeric, "1200"},
        // Anything else in a number column stays as it is.
        {QStringLiteral("1.5e3"), FieldType::Numeric, "1.5e3"},
        {QStringLiteral(".5"), FieldType::Numeric, ".5"},
        {QStringLiteral("1.2.0"), FieldType::Numeric, "1.2.0"},
        {QStringLiteral("-"), FieldType::Numeric, "-"},
        // Text columns are never trimmed of zeros.
        {QStringLiteral("12.50"), FieldType::VarWChar, "12.50"},
        {QVariant(0.1 + 0.2), FieldType::Double, "0.3"},
        {QVariant(qlonglong(42)), FieldType::BigInt, "42"},
        {QStringLiteral("2006-03-15 18:30:05"), FieldType::DBTimeStamp, "2006/03/15 18:30:05"},
        {QStringLiteral("2006/03/31 00:00:00"), FieldType::DBDate, "2006/03/31"},
        {QDate(2006, 3, 15), FieldType::DBDate, "2006/03/15"},
        {QVariant(QMetaType(QMetaType::QString)), FieldType::Numeric, ""}, // NULL
    };
    // Worked cases: "-0.00" becomes 0, and "12." becomes 12. The double 0.1 + 0.2 prints as 0.3,
    // not its long binary form. A DBDate keeps only the date even when a midnight time is given.
    for (const auto &c : cases)
        EXPECT_EQ(Recordset::textOf(c.value, c.type), QString::fromUtf8(c.text))
            << c.value.toString().toStdString();
}
