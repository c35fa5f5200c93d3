// The program: computes the data folder, opens the database and runs the main
// menu until it is closed.
#include "app/FrmMenuU.h"
#include "app/KivoraApplication.h"
#include "forms/QtPrompter.h"
#include "print/TplPrev.h"
#include "store/UntDM.h"

int main(int argc, char **argv)
{
    KivoraApplication app(argc, argv);
    // The Windows Japanese faces stored with receptions map to the IPA fonts,
    // on screen (font name box, preview) as on paper.
    installFontSubstitutes();
    QtPrompter prompter;
    setPrompter(&prompter);

    TdmMAIN dm;
    setDmMAIN(&dm);

    int rc = 0;
    {
        TFrmMenu menu;
        QString error;
        // A database that cannot be opened is said, then ends the program
        // before the menu shows.
        if (!menu.OpenDatabase(&error)) {
            rc = 1;
        } else {
            menu.show();
            rc = app.exec();
        }
    }
    setDmMAIN(nullptr);
    setPrompter(nullptr);
    return rc;
}
