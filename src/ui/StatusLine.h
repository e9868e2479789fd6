#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

namespace rzt {
class UserInterface;
}

namespace rzt::ui {

// The status panel of the main window's bottom bar: a caption and a fill
// level, 0 to 100 percent of the panel painted in the fill colour from the
// left. A click on the panel clears the caption.
class StatusLine : public QFrame
{
    Q_OBJECT

public:
    explicit StatusLine(QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    int fillLevel() const { return m_fillLevel; }
    // Clamped to 0..100.
    void setFillLevel(int percent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString m_caption;
    int m_fillLevel = 0;
    QColor m_fillColor;
};

// Shows message on panel: the caption, the panel filled while pending events
// repaint it, beeps one after the other (2 by default), and after 200 ms the
// fill back to 0; the text stays. Beeps and events go through ui. Failures
// follow the failure rule under "DispElaMsg".
void DispElaMsg(UserInterface &ui, StatusLine &panel, const QString &message, int beeps = 2);

} // namespace rzt::ui
