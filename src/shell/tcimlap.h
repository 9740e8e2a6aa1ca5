#pragma once

#include <QWidget>

// The splash window shown while the long-lived windows are created.
class Tcimlap : public QWidget {
    Q_OBJECT
public:
    explicit Tcimlap(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
