#pragma once
// Edit fields that are disabled take the button-face colour and enabled ones the window
// colour, so a field that does not apply at the moment reads as part of the background.

class QWidget;

namespace Dialogs {

void useButtonFaceWhenDisabled(QWidget* field);

}  // namespace Dialogs
