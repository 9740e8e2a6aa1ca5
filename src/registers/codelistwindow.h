#pragma once

#include "registerwindow.h"

namespace registers {

// The two small code lists (classification codes and towns): code and name in the grid, an edit
// panel under it for new and changed rows, a navigator that posts or cancels.
class CodeListWindow : public RegisterWindow {
    Q_OBJECT
public:
    static const QString kDeleteQuestion;

    void BitBtn1Click();                // "Új": an empty row, the focus on the code edit
    void BitBtn3Click();                // "Javítja": the current row in edit mode, the focus on the code edit

protected:
    explicit CodeListWindow(QWidget* parent);
    // After setupUi: the table and the grid's two columns; the form's parts are found by name.
    void setUpCodeList(const QString& table, const QString& codeTitle, int codeWidth, const QString& nameTitle, int nameWidth);
    void openList();

private:
    QWidget* m_codeEdit = nullptr;
};

} // namespace registers
