#pragma once

#include <QColor>
#include <QDialog>

#include <memory>

class QLineEdit;

namespace Ui {
class Tszinbeallitas;
}

namespace db {
class Dataset;
}

// The colour settings: the nine program-wide colours and the first `szinek` row.
class Tszinbeallitas : public QDialog {
    Q_OBJECT
public:
    explicit Tszinbeallitas(QWidget* parent = nullptr);
    ~Tszinbeallitas() override;

    Ui::Tszinbeallitas* form() const { return ui.get(); }
    db::Dataset* Table1;    // szinek

    QLineEdit* field(int index) const;      // 1 .. 9
    void pickColour(int index);             // the ">" buttons Button41 .. Button49
    void Button1Click();                    // Mentés és kilépés
    void Button2Click();                    // Kilépés érvényesités nélkül
    void Button3Click();                    // Alapértelmezés beállítása, és kilépés

private:
    void FormCreate();
    void paint(int index, const QColor& colour);

    std::unique_ptr<Ui::Tszinbeallitas> ui;
};
