/*
 * Toggles the panel, making sure it exists before asking its state.
 */
#include "shell/PanelController.h"

void togglePanel(PanelController& panel) {
    panel.ensurePanel();
    if (panel.isFadingOut() || panel.isPanelVisible())
        panel.hide();
    else
        panel.show();
}
