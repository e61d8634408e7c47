#pragma once
// The address dialog of the URL manager: an address and a description, for a new address, a
// changed one, or a link dropped on the manager.

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class TUrlForm : public QDialog {
    Q_OBJECT
public:
    explicit TUrlForm(QWidget* owner = nullptr);

    // Puts address and description into the fields, whatever their length: only typing is
    // limited.
    void setFields(const QString& url, const QString& text);

    // 确定: an address is required; an empty description is only suggested.
    void Button1Click();

    QLabel* Label1;
    QLineEdit* Edit1;  // the address
    QLabel* Label2;
    QLineEdit* Edit2;  // the description
    QPushButton* Button1;
    QPushButton* Button2;
};

struct UrlAndText {
    QString url;
    QString text;
};

// Longest description typed into the dialog; addresses may be as long as browsers make them.
inline constexpr int UrlTextTypedLength = 50;
inline constexpr int UrlTypedLength = 2048;

// Shows the dialog with `url` and `text` filled in, captioned `caption` when given, else
// "修改" when `url` is not empty and "添加" when it is. The trimmed fields when the user
// confirmed, nothing when cancelled.
std::optional<UrlAndText> ExecuteUrlDialog(QWidget* owner, const QString& url, const QString& text,
                                           const QString& caption = {});
