#pragma once
// Editors that do not throw away what was typed without asking: Esc or the window's close box
// on an editor whose fields differ from what it was opened with asks "是否放弃修改？", and No
// keeps it open. The editor's own cancel button stays a plain cancel, as it is chosen on
// purpose; an editor whose fields are as they were closes without a question.
//
// A field is any control with a user property (the text of an edit box, the choice of a combo
// box, the tick of a check box, the date of a date box).

class QDialog;

// Opts `editor` in. What its fields hold now counts as unchanged, and, while the editor has
// not been shown yet, what they hold when it is first shown. Call it once the editor shows the
// record it was opened for (again after loading another one).
void AskBeforeDiscard(QDialog* editor);
