#include "app/Extensions.h"

#include "features/encoding/EncodingMenu.h"
#include "features/export/ResultsExport.h"
#include "features/export/ResultsPrint.h"
#include "features/find/FindBar.h"
#include "features/follow/FileFollower.h"
#include "features/gaps/ShowGaps.h"
#include "features/open/DropOpener.h"
#include "features/season/ChartPane.h"
#include "features/season/SeasonStandings.h"
#include "window/ControlNames.h"
#include "window/Main.h"

void AttachExtensions(TForm1& form)
{
    NameControls(form);
    new DropOpener(form);
    new FindBar(form);
    new ResultsExport(form);
    new ResultsPrint(form);
    auto* follower = new FileFollower(form);
    // Both read the shown file again keeping the user's place, as following does.
    const auto rereadShown = [follower] { follower->RereadShown(); };
    new EncodingMenu(form, rereadShown);
    new ShowGaps(form, rereadShown);
    // F5 stays Reload's alone; while standings are shown it reads them again too.
    auto* standings = new SeasonStandings(form, follower->ReloadAction());
    new ChartPane(form, *standings);
}
