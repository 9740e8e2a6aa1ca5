/*
 * Builds a frameless splash window of fixed size, centred on the primary screen. It shows a title
 * and a version label in white over a diagonal two-colour gradient, which is painted again on each
 * paint event.
 */
#include "tcimlap.h"

#include "globals.h"
#include "helpers.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

Tcimlap::Tcimlap(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("cimlap"));
    setWindowTitle(QStringLiteral("Üdvözlet"));
    setFixedSize(660, 412);
    // Without a primary screen the window keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    auto* title = new QLabel(QStringLiteral("Számlázó program"), this);
    title->setObjectName(QStringLiteral("Label1"));
    title->setGeometry(40, 140, 580, 60);
    title->setAlignment(Qt::AlignCenter);
    QFont big(QStringLiteral("Liberation Sans"), 28, QFont::Bold);
    title->setFont(big);
    title->setStyleSheet(QStringLiteral("color: white;"));

    // programVersion supplies the version text, the same text the application's display name is
    // built from.
    auto* version = new QLabel(QStringLiteral("%1 Online – indul...").arg(shell::programVersion()), this);
    version->setObjectName(QStringLiteral("Label2"));
    version->setGeometry(40, 210, 580, 30);
    version->setAlignment(Qt::AlignCenter);
    version->setFont(QFont(QStringLiteral("Liberation Sans"), 13));
    version->setStyleSheet(QStringLiteral("color: white;"));
}

void Tcimlap::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The gradient runs from the top-left corner to the bottom-right, so it spans the whole fixed
    // 660 by 412 area.
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    g.setColorAt(1, QColor(0x2e, 0x8b, 0x57));
    p.fillRect(rect(), g);
}
