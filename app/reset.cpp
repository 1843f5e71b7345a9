#include "app/reset.h"

#include "app/commands.h"
#include "app/grid.h"
#include "app/interrupt.h"
#include "app/model_file.h"
#include "app/settings.h"
#include "app/startup.h"
#include "lathe/panel.h"
#include "shading/lights.h"
#include "shading/random.h"

void reset() {
    resetViewSettings();
    resetCommandState();
    resetGrid();
    resetModelFile();
    resetStartupTimings();
    resetInterrupts();

    resetLights();
    resetPanelPoints();
    setRandomState(0);
}
