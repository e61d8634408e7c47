// Must not build against the core layer alone (see tests/CMakeLists.txt).
#include <QWidget>

int main() {
    QWidget w;
    return w.isVisible() ? 1 : 0;
}
