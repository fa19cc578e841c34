// A label that reports a mouse press with a text of its own. It takes the keyboard focus as a
// link does: Space, Return and Enter press it, the arrows move to the previous or next link, and
// the focus is drawn around it.
#ifndef KURLLABEL_H
#define KURLLABEL_H

#include <QLabel>

class KUrlLabel : public QLabel
{
    Q_OBJECT
public:
    explicit KUrlLabel(QWidget* parent = nullptr);
    KUrlLabel(const QString& text, QWidget* parent = nullptr);
    KUrlLabel(const QString& text, const QString& sendText, QWidget* parent = nullptr);

    void setSendText(const QString& sendText);
    QString sendText() const { return m_sendText; }

signals:
    void labelClicked();
    void labelClicked(const QString& sendText);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void press();

    QString m_sendText;
};

#endif
