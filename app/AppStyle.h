#pragma once

class QApplication;

// The dark look of the whole application: the Fusion style with a calm dark palette, so lists,
// dialogs and the image-drawn chrome read as one piece on every desktop theme.
void applyApplicationStyle(QApplication &app);
