#pragma once
// The editor's password field: the password is shown as typed, so that the user can read it,
// but it never leaves the field the way other text does. What a selection would put into the
// X primary selection (pasted by any program with a middle click, kept by clipboard managers)
// is taken back at once; what Ctrl+C, Ctrl+X or the context menu copies goes on the clipboard
// marked as a secret and is taken off after the delay, as "复制密码" does.

#include <QLineEdit>

class SecretLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit SecretLineEdit(QWidget* parent = nullptr);
    ~SecretLineEdit() override;

protected:
    bool event(QEvent* event) override;

private:
    // Whether the primary selection holds text of this field, put there by this field.
    bool ownsPrimarySelection() const;
};
