#pragma once

#include <QString>
#include <QStringList>

namespace rzt {

// Looks parameter id up in the head-office table xxPARAM. value receives
// ParamValue whenever the row exists (also when it is empty) and is left
// alone when there is none. True only when the row exists and its value is
// not empty. On PostgreSQL ("PG_SQL") ids are compared upper-cased on both
// sides. Uses gSQL. Failures are logged under "getParamValue" (no box).
bool getParamValue(const QString &id, QString &value);

// Looks code type and code up in the head-office table xxCODE: true when
// the row exists; description (and remark, when given) then receive Dscp
// and Remark, else they are left alone. On PostgreSQL the code type is
// compared upper-cased on both sides; the code is compared as it stands.
// Uses gSQL. Failures follow the failure rule under "getCodeDscp" (warning
// box).
bool getCodeDscp(const QString &codeType, const QString &code, QString &description,
                 QString *remark = nullptr);

// Every StoreID of the head-office table Store, trailing blanks dropped
// (fixed-width columns pad them), in the table's list order. Throws Failure.
QStringList storeIds();

} // namespace rzt
