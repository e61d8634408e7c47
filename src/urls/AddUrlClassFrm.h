#pragma once
// "添加分类": asks the URL manager for the name of a new class.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TUrlClassForm : public QDialog {
    Q_OBJECT
public:
    explicit TUrlClassForm(QWidget* owner = nullptr);

    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* Button1;  // 确定
    QPushButton* Button2;  // 取消
};

// The trimmed name the user confirmed; empty when cancelled (or confirmed empty).
QString ExecuteAddUrlClass(QWidget* owner = nullptr);
