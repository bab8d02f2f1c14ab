/*
 * Copies the palette's active button colour into the disabled base colour, so a disabled edit
 * field is painted like a button face.
 */
#include "ui/fieldcolours.h"

#include <QPalette>
#include <QWidget>

namespace Dialogs {

void useButtonFaceWhenDisabled(QWidget* field) {
    QPalette palette = field->palette();
    palette.setColor(QPalette::Disabled, QPalette::Base,
                     palette.color(QPalette::Active, QPalette::Button));
    palette.setColor(QPalette::Active, QPalette::Base,
                     palette.color(QPalette::Active, QPalette::Base));
    field->setPalette(palette);
}

}  // namespace Dialogs
