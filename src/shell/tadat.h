/*
 * Declares the data module. The constructor fills its public dataset pointers, one per table, and
 * the rest of the program reads them directly through the global adat.
 */
#pragma once

#include "db/dataset.h"

#include <QObject>

// The data module: one table component per table, closed between uses.
class Tadat : public QObject {
    Q_OBJECT
public:
    explicit Tadat(QObject* parent = nullptr);

    db::Dataset* tcikktorzs;
    db::Dataset* tugyfelek;
    db::Dataset* tnaptar;
    db::Dataset* tvarosok;
    db::Dataset* thang;
    db::Dataset* tmszkifej;
    db::Dataset* tmktet;
    db::Dataset* tmszkifej_deviza;
    db::Dataset* tmktet_deviza;
    db::Dataset* titjsztj;
    db::Dataset* tsystem;
    db::Dataset* tptabla;
    db::Dataset* tszinek;
    db::Dataset* tmktetwork;
    db::Dataset* tmktet_devizawork;
    db::Dataset* tkulbefej;
    db::Dataset* tkbtet;
    db::Dataset* tkbtetwork;
    db::Dataset* tforg100;

private:
    db::Dataset* table(const char* name, const char* table);
};

// Set by the Tadat constructor; null until one exists.
extern Tadat* adat;
