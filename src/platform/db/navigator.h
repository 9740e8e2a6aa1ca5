/*
 * Declares the dataset navigation bar widget and the bit flags that name its buttons.
 */
#pragma once

#include "dataset.h"

#include <QPointer>
#include <QWidget>

class QToolButton;

namespace db {

// The first/prior/next/last/insert/delete/edit/post/cancel/refresh bar of a dataset.
class Navigator : public QWidget {
    Q_OBJECT
public:
    // One bit per button, so masks combine with |; All, 1023, is the ten bits together.
    enum Button { First = 1, Prior = 2, Next = 4, Last = 8, Insert = 16, Delete = 32,
                  Edit = 64, Post = 128, Cancel = 256, Refresh = 512, All = 1023 };

    explicit Navigator(QWidget* parent = nullptr);
    void setDataset(Dataset* dataset);
    void setVisibleButtons(int buttons);
    QToolButton* button(Button which) const;

private:
    void updateButtons();

    QPointer<Dataset> m_dataset;
    QHash<int, QToolButton*> m_buttons;
};

} // namespace db
