/*
 * Creates the shared data module with one closed dataset per table. Each dataset is owned by the
 * module and can be found by its object name, and the module publishes itself through the global
 * pointer adat once all of them exist.
 */
#include "tadat.h"

// Stays null until a Tadat is constructed; the constructor sets it only after every dataset has
// been made.
Tadat* adat = nullptr;

Tadat::Tadat(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("adat"));
    tcikktorzs = table("tcikktorzs", "cikktorzs");
    tugyfelek = table("tugyfelek", "ugyfelek");
    tnaptar = table("tnaptar", "naptar1");
    tvarosok = table("tvarosok", "varosok");
    thang = table("thang", "hang");
    tmszkifej = table("tmszkifej", "mszkifej");
    tmktet = table("tmktet", "mktet");
    tmszkifej_deviza = table("tmszkifej_deviza", "mszkifej_deviza");
    tmktet_deviza = table("tmktet_deviza", "mktet_deviza");
    titjsztj = table("titjsztj", "itjsztj");
    tsystem = table("tsystem", "system");
    tptabla = table("tptabla", "ptabla");
    tszinek = table("tszinek", "szinek");
    tmktetwork = table("tmktetwork", "mktet_work");
    tmktet_devizawork = table("tmktet_devizawork", "mktet_deviza_work");
    tkulbefej = table("tkulbefej", "kulbefej");
    tkbtet = table("tkbtet", "kbtet");
    tkbtetwork = table("tkbtetwork", "kbtet_work");
    tforg100 = table("tforg100", "forg100");
    adat = this;
}

// name becomes the object name used by findChild lookups, and table is the database table the
// dataset reads; parent ownership deletes each dataset with the module.
db::Dataset* Tadat::table(const char* name, const char* table)
{
    auto* ds = new db::Dataset(QString::fromLatin1(table), this);
    ds->setObjectName(QString::fromLatin1(name));
    return ds;
}
