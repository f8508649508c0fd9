#include "app/Extensions.h"

#include "app/ControlNames.h"
#include "app/DropOpener.h"
#include "app/EncodingMenu.h"
#include "app/FileFollower.h"
#include "app/FindBar.h"
#include "app/Main.h"
#include "app/ResultsExport.h"
#include "app/ResultsPrint.h"
#include "app/ShowGaps.h"

void AttachExtensions(TForm1& form)
{
    NameControls(form);
    new DropOpener(form);
    new FindBar(form);
    new ResultsExport(form);
    new ResultsPrint(form);
    auto* follower = new FileFollower(form);
    new EncodingMenu(form, *follower);
    new ShowGaps(form, *follower);
}
