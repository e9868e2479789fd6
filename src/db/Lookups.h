#pragma once

#include <QString>
#include <QStringList>

namespace rzt {

namespace db {
class Connection;
}

struct GlobalSettings;

// Both look-ups read through the head-office connection gCnn of the given
// settings record, in the dialect gDBType, and assemble their statements
// in its gSQL.

// Looks parameter id up in the head-office table xxPARAM. value receives
// ParamValue whenever the row exists (also when it is empty) and is left
// alone when there is none. True only when the row exists and its value is
// not empty. On PostgreSQL ("PG_SQL") ids are compared upper-cased on both
// sides. Uses gSQL. Failures are logged under "getParamValue" (no box).
bool getParamValue(GlobalSettings &record, const QString &id, QString &value);

// Looks code type and code up in the head-office table xxCODE: true when
// the row exists; description (and remark, when given) then receive Dscp
// and Remark, else they are left alone. On PostgreSQL the code type is
// compared upper-cased on both sides; the code is compared as it stands.
// Uses gSQL. Failures follow the failure rule under "getCodeDscp" (warning
// box).
bool getCodeDscp(GlobalSettings &record, const QString &codeType, const QString &code,
                 QString &description, QString *remark = nullptr);

// Every StoreID of the head-office table Store, trailing blanks dropped
// (fixed-width columns pad them), in the table's list order. Throws Failure.
QStringList storeIds(db::Connection &headOffice);

} // namespace rzt
