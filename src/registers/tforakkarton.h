#pragma once

#include "dbf/table.h"

#include <QDialog>

#include <memory>

namespace Ui {
class Tforakkarton;
}

class QAbstractTableModel;

// The sales card: every forint and foreign-currency invoice line of one product, with a running
// total of the quantities, copied into the work file "forg100.dbf" that the grid shows.
// When shown, it first lets the user choose the product in the product register; a cancelled
// choice closes the card unseen.
class Tforakkarton : public QDialog {
    Q_OBJECT
public:
    static const QString kWorkFile;     // "forg100.dbf"

    explicit Tforakkarton(QWidget* parent = nullptr);
    ~Tforakkarton() override;

    Ui::Tforakkarton* form() const { return ui.get(); }
    dbf::Table* table1() const { return m_table1; }

    // The work file's fields, in file order.
    static QVector<dbf::Field> workFields();

    // Event handlers.
    void FormCreate();                  // opens the work file, creating it when missing
    void FormActivate();                // builds the card from the chosen product, first time only
    void Button1Click();                // "Kilépés"
    void table1BeforeOpen();            // the work file lives in the working directory

    // The product register as a chooser: true with selected_product_code/_name set, false on
    // cancel (or when there is no product register). The register's search field is left empty.
    bool chooseProduct();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void openCard();
    void copyLines(const QString& itemTable, const QString& headerTable, const QString& kind,
                   bool dateColumn, double& total);

    std::unique_ptr<Ui::Tforakkarton> ui;
    dbf::Table* m_table1 = nullptr;
    QAbstractTableModel* m_model = nullptr;
    bool m_opened = false;              // the chooser has run
    bool m_built = false;
};
