#pragma once
// The editor's password field. The password never leaves the field the way other text does,
// also while it is shown: what a selection would put into the X primary selection (pasted by
// any program with a middle click, kept by clipboard managers) is taken back at once, and
// Ctrl+C, Ctrl+X, dragging and the context menu copy nothing. The one way to the clipboard is
// "复制密码", which takes the password off again after the delay.

#include <QLineEdit>

class SecretLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit SecretLineEdit(QWidget* parent = nullptr);
    ~SecretLineEdit() override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Whether the primary selection holds text of this field, put there by this field.
    bool ownsPrimarySelection() const;
};
