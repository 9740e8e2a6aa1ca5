#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class Tdolgozom;
}

// The working box: names the current step of a long operation, with a progress bar.
class Tdolgozom : public QWidget {
    Q_OBJECT
public:
    explicit Tdolgozom(QWidget* parent = nullptr);
    ~Tdolgozom() override;

    // Sets the step's caption and lets the box repaint.
    void step(const QString& caption);
    // Sets the progress bar's range and position and lets the box repaint.
    void progress(int minimum, int maximum, int position);
    Ui::Tdolgozom* form() const { return ui.get(); }

private:
    std::unique_ptr<Ui::Tdolgozom> ui;
};

extern Tdolgozom* dolgozom;
