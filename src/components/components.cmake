# The thread timer (pxacore), system dialogs, base form and wait window (pxagui).
