/*
 * A bar of ten tool buttons that drives a Dataset. Each click calls the matching dataset method.
 * The dataset's stateChanged and scrolled signals re-run updateButtons, so only the moves possible
 * from the current state are enabled. The dataset is held by a QPointer, so a destroyed dataset
 * reads as none and every click then does nothing.
 */
#include "navigator.h"

#include "ui/dialogs.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace db {

Navigator::Navigator(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    // Each entry gives a button's flag, object name, face text and tooltip; button() and
    // setVisibleButtons find the buttons by that flag.
    const struct { Button b; const char* name; const char* text; const char* hint; } defs[] = {
        {First, "first", "|<", "Első"}, {Prior, "prior", "<", "Előző"}, {Next, "next", ">", "Következő"},
        {Last, "last", ">|", "Utolsó"}, {Insert, "insert", "+", "Új"}, {Delete, "delete", "-", "Törlés"},
        {Edit, "edit", "^", "Módosítás"}, {Post, "post", "✓", "Rögzítés"}, {Cancel, "cancel", "✗", "Elvetés"},
        {Refresh, "refresh", "↻", "Frissítés"},
    };
    for (const auto& d : defs) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(d.name));
        b->setText(QString::fromUtf8(d.text));
        b->setToolTip(QString::fromUtf8(d.hint));
        layout->addWidget(b);
        m_buttons.insert(d.b, b);
        // The flag is captured by value, because defs is gone once the constructor returns.
        const Button which = d.b;
        connect(b, &QToolButton::clicked, this, [this, which] {
            if (!m_dataset)
                return;
            switch (which) {
            case First: m_dataset->first(); break;
            case Prior: m_dataset->prior(); break;
            case Next: m_dataset->next(); break;
            case Last: m_dataset->last(); break;
            case Insert: m_dataset->append(); break;
            case Delete:
                // The row is removed only when ui::Dialogs::ask returns true.
                if (ui::Dialogs::ask(QStringLiteral("Törli a sort?")))
                    m_dataset->remove();
                break;
            case Edit: m_dataset->edit(); break;
            case Post: m_dataset->post(); break;
            case Cancel: m_dataset->cancel(); break;
            case Refresh: m_dataset->refresh(); break;
            default: break;
            }
        });
    }
    layout->addStretch();
    // With no dataset yet, this disables every button.
    updateButtons();
}

void Navigator::setDataset(Dataset* dataset)
{
    // Drops every connection from the old dataset to this bar, so its signals no longer update
    // these buttons.
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    if (dataset) {
        connect(dataset, &Dataset::stateChanged, this, &Navigator::updateButtons);
        connect(dataset, &Dataset::scrolled, this, &Navigator::updateButtons);
    }
    updateButtons();
}

void Navigator::setVisibleButtons(int buttons)
{
    // Example: First | Next (5) shows those two buttons and hides the other eight.
    for (auto it = m_buttons.begin(); it != m_buttons.end(); ++it)
        it.value()->setVisible(buttons & it.key());
}

QToolButton* Navigator::button(Button which) const
{
    return m_buttons.value(which);
}

void Navigator::updateButtons()
{
    // Each flag implies the ones before it, and the later tests short-circuit, so bof, eof and
    // isEditing are asked only of an open dataset.
    const bool open = m_dataset && m_dataset->isOpen();
    const bool editing = open && m_dataset->isEditing();
    const bool rows = open && !m_dataset->isEmpty();
    m_buttons[First]->setEnabled(rows && !m_dataset->bof());
    m_buttons[Prior]->setEnabled(rows && !m_dataset->bof());
    m_buttons[Next]->setEnabled(rows && !m_dataset->eof());
    m_buttons[Last]->setEnabled(rows && !m_dataset->eof());
    m_buttons[Insert]->setEnabled(open);
    m_buttons[Delete]->setEnabled(rows);
    m_buttons[Edit]->setEnabled(rows && !editing);
    m_buttons[Post]->setEnabled(editing);
    m_buttons[Cancel]->setEnabled(editing);
    m_buttons[Refresh]->setEnabled(open);
}

} // namespace db
