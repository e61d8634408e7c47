#pragma once
// When the URL manager folds into its strip and when it opens again. It folds only while it is
// docked at the top edge of its screen, the mouse has left it and none of its dialogs is open;
// it opens as soon as the mouse is over it, wherever it stands.

#include <QPoint>
#include <QRect>

enum class FoldStep { Stay, Fold, Unfold };

// `window`: where the window stands now (folded, its two-pixel strip); `screenTop`: the top
// edge of its screen.
inline FoldStep NextFoldStep(QPoint mouse, const QRect& window, bool folded, bool autoHide,
                             int screenTop) {
    const bool inside = window.contains(mouse);
    if (inside) return folded ? FoldStep::Unfold : FoldStep::Stay;
    if (autoHide && !folded && window.top() == screenTop) return FoldStep::Fold;
    return FoldStep::Stay;
}

// Where a window ends up whose move ended with its top at `top`: a top at or above the screen's
// edge docks it there, any other stays.
inline int DockedTop(int top, int screenTop) {
    return top <= screenTop ? screenTop : top;
}
