<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>orv::AboutBox</name>
    <message>
        <source>About %1</source>
        <translation>À propos de %1</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Measures, captures, saves and prints
any part of the screen.</source>
        <translation>Mesure, capture, enregistre et imprime
n&apos;importe quelle partie de l&apos;écran.</translation>
    </message>
    <message>
        <source>Write to support</source>
        <translation>Écrire à l&apos;assistance</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Can&apos;t execute default browser</source>
        <translation>Impossible de lancer le navigateur par défaut</translation>
    </message>
    <message>
        <source>Can&apos;t execute default emailer</source>
        <translation>Impossible de lancer le client de messagerie par défaut</translation>
    </message>
    <message>
        <source>%1 logo</source>
        <translation>Logo de %1</translation>
    </message>
</context>
<context>
    <name>orv::CaptureFrame</name>
    <message>
        <source>ORV! Capture frame</source>
        <translation>ORV! Cadre de capture</translation>
    </message>
    <message>
        <source>The hole: %1 x %2 pixels at %3, %4 on the screen</source>
        <translation>L&apos;ouverture&#xa0;: %1 x %2 pixels en %3, %4 sur l&apos;écran</translation>
    </message>
</context>
<context>
    <name>orv::ClipboardPicture</name>
    <message>
        <source>The capture could not be put on the clipboard: another program holds it. Capture again to copy it.</source>
        <translation>La capture n&apos;a pas pu être mise dans le presse-papiers&#xa0;: un autre programme le détient. Capturez à nouveau pour la copier.</translation>
    </message>
</context>
<context>
    <name>orv::FileDialogs</name>
    <message>
        <source>(None)</source>
        <translation>(Aucune)</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
</context>
<context>
    <name>orv::Guard</name>
    <message>
        <source>Not enough memory</source>
        <translation>Mémoire insuffisante</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Erreur inconnue</translation>
    </message>
</context>
<context>
    <name>orv::HelpBook</name>
    <message>
        <source>Cannot open the help page %1</source>
        <translation>Impossible d&apos;ouvrir la page d&apos;aide %1</translation>
    </message>
</context>
<context>
    <name>orv::ImageFiles</name>
    <message>
        <source>The image is too large for a BMP file</source>
        <translation>L&apos;image est trop grande pour un fichier BMP</translation>
    </message>
    <message>
        <source>A PNG file cannot hold an empty image</source>
        <translation>Un fichier PNG ne peut pas contenir une image vide</translation>
    </message>
    <message>
        <source>The image cannot be compressed</source>
        <translation>Impossible de compresser l&apos;image</translation>
    </message>
    <message>
        <source>Cannot create file %1: %2</source>
        <translation>Impossible de créer le fichier %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Cannot write file %1: %2</source>
        <translation>Impossible d&apos;écrire le fichier %1&#xa0;: %2</translation>
    </message>
</context>
<context>
    <name>orv::PictureDecoder</name>
    <message>
        <source>Picture decoder gave no valid answer</source>
        <translation>Le décodeur d&apos;images n&apos;a pas donné de réponse valide</translation>
    </message>
    <message>
        <source>Picture decoder cannot be started (%1)</source>
        <translation>Impossible de démarrer le décodeur d&apos;images (%1)</translation>
    </message>
    <message>
        <source>Picture takes too long to decode</source>
        <translation>Le décodage de l&apos;image prend trop de temps</translation>
    </message>
    <message>
        <source>Picture decoder ended by SIG%1</source>
        <translation>Le décodeur d&apos;images a été arrêté par SIG%1</translation>
    </message>
    <message>
        <source>Picture decoder failed with exit status %1</source>
        <translation>Le décodeur d&apos;images a échoué avec le code de sortie %1</translation>
    </message>
</context>
<context>
    <name>orv::PictureLoader</name>
    <message>
        <source>Bitmap image is not valid</source>
        <translation>L&apos;image bitmap n&apos;est pas valide</translation>
    </message>
    <message>
        <source>JPEG image is not valid</source>
        <translation>L&apos;image JPEG n&apos;est pas valide</translation>
    </message>
    <message>
        <source>Icon image is not valid</source>
        <translation>L&apos;icône n&apos;est pas valide</translation>
    </message>
    <message>
        <source>Metafile is not valid</source>
        <translation>Le métafichier n&apos;est pas valide</translation>
    </message>
    <message>
        <source>Picture is too large (%1 x %2 pixels)</source>
        <translation>L&apos;image est trop grande (%1 × %2 pixels)</translation>
    </message>
    <message>
        <source>Bitmap image is truncated</source>
        <translation>L&apos;image bitmap est tronquée</translation>
    </message>
    <message>
        <source>JPEG image is truncated</source>
        <translation>L&apos;image JPEG est tronquée</translation>
    </message>
    <message>
        <source>Metafile is truncated</source>
        <translation>Le métafichier est tronqué</translation>
    </message>
    <message>
        <source>Metafiles cannot be drawn</source>
        <translation>Impossible de dessiner les métafichiers</translation>
    </message>
    <message>
        <source>Metafile is too large</source>
        <translation>Le métafichier est trop grand</translation>
    </message>
    <message>
        <source>Unknown picture file extension (.%1)</source>
        <translation>Extension de fichier image inconnue (.%1)</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. Not a regular file</source>
        <translation>Impossible d&apos;ouvrir le fichier «&#xa0;%1&#xa0;». Ce n&apos;est pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Impossible d&apos;ouvrir le fichier «&#xa0;%1&#xa0;». %2</translation>
    </message>
    <message>
        <source>Cannot read file &quot;%1&quot;. %2</source>
        <translation>Impossible de lire le fichier «&#xa0;%1&#xa0;». %2</translation>
    </message>
    <message>
        <source>Picture file &quot;%1&quot; is too large</source>
        <translation>Le fichier image «&#xa0;%1&#xa0;» est trop grand</translation>
    </message>
</context>
<context>
    <name>orv::PortalCapture</name>
    <message>
        <source>the screen cast shows no change on the screen</source>
        <translation>le partage d&apos;écran ne montre aucun changement à l&apos;écran</translation>
    </message>
</context>
<context>
    <name>orv::PortalRequest</name>
    <message>
        <source>Cannot capture the screen: there is no desktop session bus (%1)</source>
        <translation>Impossible de capturer l&apos;écran&#xa0;: il n&apos;y a pas de bus de session du bureau (%1)</translation>
    </message>
    <message>
        <source>Cannot capture the screen: no %1 portal answers (%2)</source>
        <translation>Impossible de capturer l&apos;écran&#xa0;: aucun portail %1 ne répond (%2)</translation>
    </message>
</context>
<context>
    <name>orv::PortalScreenshot</name>
    <message>
        <source>Cannot capture the screen: %1</source>
        <translation>Impossible de capturer l&apos;écran&#xa0;: %1</translation>
    </message>
    <message>
        <source>the screenshot portal did not answer</source>
        <translation>le portail de capture d&apos;écran n&apos;a pas répondu</translation>
    </message>
    <message>
        <source>the screenshot was refused</source>
        <translation>la capture d&apos;écran a été refusée</translation>
    </message>
    <message>
        <source>the screenshot portal failed</source>
        <translation>le portail de capture d&apos;écran a échoué</translation>
    </message>
    <message>
        <source>the screenshot portal gave no picture</source>
        <translation>le portail de capture d&apos;écran n&apos;a fourni aucune image</translation>
    </message>
    <message>
        <source>the portal&apos;s picture cannot be read</source>
        <translation>impossible de lire l&apos;image du portail</translation>
    </message>
    <message>
        <source>the desktop&apos;s question whether orv may take screenshots was not answered; capture again to answer it</source>
        <translation>la question du bureau, si orv peut faire des captures d&apos;écran, est restée sans réponse&#xa0;; capturez à nouveau pour y répondre</translation>
    </message>
</context>
<context>
    <name>orv::PreferencesDialog</name>
    <message>
        <source>ORV! Preferences</source>
        <translation>ORV! Préférences</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Show hints</source>
        <translation>Afficher les infobulles</translation>
    </message>
    <message>
        <source>Hide Remote Control while capture</source>
        <translation>Masquer la télécommande pendant la capture</translation>
    </message>
    <message>
        <source>Skin:</source>
        <translation>Habillage&#xa0;:</translation>
    </message>
    <message>
        <source>Show rulers</source>
        <translation>Afficher les règles</translation>
    </message>
    <message>
        <source>Update rulers while dragging</source>
        <translation>Actualiser les règles pendant le déplacement</translation>
    </message>
    <message>
        <source>Bitmaps (*.bmp *.BMP)</source>
        <translation>Images bitmap (*.bmp *.BMP)</translation>
    </message>
    <message>
        <source>Browse for a skin</source>
        <translation>Choisir un habillage</translation>
    </message>
</context>
<context>
    <name>orv::PrintPreview</name>
    <message>
        <source>Paper size: %1 x %2 inches</source>
        <translation>Format du papier&#xa0;: %1 × %2 pouces</translation>
    </message>
    <message>
        <source>Paper size: %1 x %2 mm</source>
        <translation>Format du papier&#xa0;: %1 × %2 mm</translation>
    </message>
    <message>
        <source>ORV! Print Preview</source>
        <translation>ORV! Aperçu avant impression</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimer</translation>
    </message>
    <message>
        <source>Setup...</source>
        <translation>Configurer…</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>Units:</source>
        <translation>Unité&#xa0;:</translation>
    </message>
    <message>
        <source>inches</source>
        <translation>pouces</translation>
    </message>
    <message>
        <source>Center vertically</source>
        <translation>Centrer en hauteur</translation>
    </message>
    <message>
        <source>Center horizontally</source>
        <translation>Centrer en largeur</translation>
    </message>
    <message>
        <source>Top:</source>
        <translation>Haut&#xa0;:</translation>
    </message>
    <message>
        <source>Left:</source>
        <translation>Gauche&#xa0;:</translation>
    </message>
    <message>
        <source>Print color background</source>
        <translation>Imprimer le fond</translation>
    </message>
    <message>
        <source>Copies:</source>
        <translation>Copies&#xa0;:</translation>
    </message>
    <message>
        <source>Printer: %1</source>
        <translation>Imprimante&#xa0;: %1</translation>
    </message>
    <message>
        <source>Unable to print on %1</source>
        <translation>Impossible d&apos;imprimer sur %1</translation>
    </message>
    <message>
        <source>Unable to print on %1: %2</source>
        <translation>Impossible d&apos;imprimer sur %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Page preview</source>
        <translation>Aperçu de la page</translation>
    </message>
    <message>
        <source>The paper, its printable area and the capture where it will print</source>
        <translation>Le papier, sa zone imprimable et la capture là où elle sera imprimée</translation>
    </message>
</context>
<context>
    <name>orv::Printing</name>
    <message>
        <source>No printer installed</source>
        <translation>Aucune imprimante installée</translation>
    </message>
    <message>
        <source>Print Setup</source>
        <translation>Configuration de l&apos;impression</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>orv::RecordingFlow</name>
    <message>
        <source>MP4 video (*.mp4)</source>
        <translation>Vidéo MP4 (*.mp4)</translation>
    </message>
    <message>
        <source>WebM video (*.webm)</source>
        <translation>Vidéo WebM (*.webm)</translation>
    </message>
    <message>
        <source>GIF animation (*.gif)</source>
        <translation>Animation GIF (*.gif)</translation>
    </message>
    <message>
        <source>Animated PNG (*.png)</source>
        <translation>PNG animé (*.png)</translation>
    </message>
    <message>
        <source>recording</source>
        <translation>enregistrement</translation>
    </message>
    <message>
        <source>Cannot make a file for the recording in %1: %2</source>
        <translation>Impossible de créer un fichier pour l&apos;enregistrement dans %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Nothing could stop a recording of the whole screen: orv record --stop needs XDG_RUNTIME_DIR, a folder of yours that no one else may enter.</source>
        <translation>Rien ne pourrait arrêter un enregistrement de tout l&apos;écran&#xa0;: orv record --stop a besoin de XDG_RUNTIME_DIR, un dossier à vous où personne d&apos;autre ne peut entrer.</translation>
    </message>
    <message>
        <source>%1 of %2 frames were dropped: this machine did not keep up with %3 frames per second at %4 x %5.</source>
        <translation>%1 images sur %2 ont été sautées&#xa0;: cette machine n&apos;a pas suivi %3 images par seconde en %4 x %5.</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 existe déjà.
Voulez-vous le remplacer&#xa0;?</translation>
    </message>
    <message>
        <source>Cannot create file %1: %2</source>
        <translation>Impossible de créer le fichier %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Cannot write file %1: %2</source>
        <translation>Impossible d&apos;écrire le fichier %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Recording needs an X11 session or the desktop portal&apos;s screen cast: in this Wayland session orv records nothing (%1).</source>
        <translation>L&apos;enregistrement demande une session X11 ou le partage d&apos;écran du portail du bureau&#xa0;: dans cette session Wayland, orv n&apos;enregistre rien (%1).</translation>
    </message>
    <message>
        <source>Only what one monitor shows can be recorded: the screen cast shows %1,%2 %3 x %4.</source>
        <translation>Seul ce que montre un écran peut être enregistré&#xa0;: le partage d&apos;écran montre %1,%2 %3 x %4.</translation>
    </message>
    <message>
        <source>no screen cast</source>
        <translation>pas de partage d&apos;écran</translation>
    </message>
</context>
<context>
    <name>orv::RemoteControl</name>
    <message>
        <source>Full screen</source>
        <translation>Plein écran</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Capturer</translation>
    </message>
    <message>
        <source>Save as...</source>
        <translation>Enregistrer sous…</translation>
    </message>
    <message>
        <source>Print...</source>
        <translation>Imprimer…</translation>
    </message>
    <message>
        <source>Preferences...</source>
        <translation>Préférences…</translation>
    </message>
    <message>
        <source>Double-click to view</source>
        <translation>Double-cliquer pour afficher</translation>
    </message>
    <message>
        <source>Remote control</source>
        <translation>Télécommande</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Réduire</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Hides the capture frame, so that Capture takes the whole screen</source>
        <translation>Masque le cadre de capture, pour que Capturer prenne tout l&apos;écran</translation>
    </message>
    <message>
        <source>Copies what shows through the frame&apos;s hole, or the whole screen in full-screen mode, and puts it on the clipboard. Return captures too when no other control has the focus</source>
        <translation>Copie dans le presse-papiers ce qui se voit par l&apos;ouverture du cadre, ou tout l&apos;écran en mode plein écran. Entrée capture aussi quand aucune autre commande n&apos;a le focus</translation>
    </message>
    <message>
        <source>Saves the capture as a BMP, JPEG or PNG file</source>
        <translation>Enregistre la capture dans un fichier BMP, JPEG ou PNG</translation>
    </message>
    <message>
        <source>Prints the capture at the size it had on the screen</source>
        <translation>Imprime la capture à la taille qu&apos;elle avait à l&apos;écran</translation>
    </message>
    <message>
        <source>Opens the preferences</source>
        <translation>Ouvre les préférences</translation>
    </message>
    <message>
        <source>Drag it to move the remote control</source>
        <translation>Faites-la glisser pour déplacer la télécommande</translation>
    </message>
    <message>
        <source>Opens the menu</source>
        <translation>Ouvre le menu</translation>
    </message>
    <message>
        <source>%1 (%2, %3)</source>
        <translation>%1 (%2, %3)</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Enregistrer une vidéo</translation>
    </message>
    <message>
        <source>Stop recording</source>
        <translation>Arrêter l&apos;enregistrement</translation>
    </message>
    <message>
        <source>%1 (%2 copies)</source>
        <translation>%1 (%2 copie)</translation>
    </message>
    <message>
        <source>No capture yet</source>
        <translation>Pas encore de capture</translation>
    </message>
    <message>
        <source>The last capture, %1 x %2 pixels</source>
        <translation>La dernière capture, %1 x %2 pixels</translation>
    </message>
</context>
<context>
    <name>orv::Rulers</name>
    <message>
        <source>Drag and resize</source>
        <translation>Déplacer et redimensionner</translation>
    </message>
</context>
<context>
    <name>orv::SaveAs</name>
    <message>
        <source>Bitmap files (*.bmp)</source>
        <translation>Fichiers bitmap (*.bmp)</translation>
    </message>
    <message>
        <source>JPEG files (*.jpg)</source>
        <translation>Fichiers JPEG (*.jpg)</translation>
    </message>
    <message>
        <source>PNG files (*.png)</source>
        <translation>Fichiers PNG (*.png)</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 existe déjà.
Voulez-vous le remplacer&#xa0;?</translation>
    </message>
</context>
<context>
    <name>orv::SaveDialogs</name>
    <message>
        <source>Save As</source>
        <translation>Enregistrer sous</translation>
    </message>
</context>
<context>
    <name>orv::ScreenCast</name>
    <message>
        <source>Cannot capture the screen: %1</source>
        <translation>Impossible de capturer l&apos;écran&#xa0;: %1</translation>
    </message>
    <message>
        <source>the screen cast portal did not answer</source>
        <translation>le portail de partage d&apos;écran n&apos;a pas répondu</translation>
    </message>
    <message>
        <source>the screen cast was refused</source>
        <translation>le partage d&apos;écran a été refusé</translation>
    </message>
    <message>
        <source>the screen cast portal failed</source>
        <translation>le portail de partage d&apos;écran a échoué</translation>
    </message>
    <message>
        <source>PipeWire cannot start</source>
        <translation>PipeWire ne peut pas démarrer</translation>
    </message>
    <message>
        <source>the screen cast&apos;s PipeWire connection failed</source>
        <translation>la connexion PipeWire du partage d&apos;écran a échoué</translation>
    </message>
    <message>
        <source>the screen cast&apos;s stream cannot be made</source>
        <translation>le flux du partage d&apos;écran ne peut pas être créé</translation>
    </message>
    <message>
        <source>the screen cast&apos;s stream cannot be connected (%1)</source>
        <translation>le flux du partage d&apos;écran ne peut pas être connecté (%1)</translation>
    </message>
    <message>
        <source>there is no desktop session bus (%1)</source>
        <translation>il n&apos;y a pas de bus de session du bureau (%1)</translation>
    </message>
    <message>
        <source>the desktop portal offers no screen cast</source>
        <translation>le portail du bureau n&apos;offre pas de partage d&apos;écran</translation>
    </message>
    <message>
        <source>the screen cast portal gave no stream</source>
        <translation>le portail de partage d&apos;écran n&apos;a fourni aucun flux</translation>
    </message>
    <message>
        <source>the screen cast portal gave no PipeWire connection (%1)</source>
        <translation>le portail de partage d&apos;écran n&apos;a fourni aucune connexion PipeWire (%1)</translation>
    </message>
    <message>
        <source>the screen cast does not start</source>
        <translation>le partage d&apos;écran ne démarre pas</translation>
    </message>
    <message>
        <source>the screen cast ended (%1)</source>
        <translation>le partage d&apos;écran s&apos;est terminé (%1)</translation>
    </message>
    <message>
        <source>the screen cast has ended</source>
        <translation>le partage d&apos;écran est terminé</translation>
    </message>
    <message>
        <source>not enough memory for the capture</source>
        <translation>pas assez de mémoire pour la capture</translation>
    </message>
</context>
<context>
    <name>orv::ScreenGrabber</name>
    <message>
        <source>X error %1</source>
        <translation>erreur X %1</translation>
    </message>
    <message>
        <source>the X connection is broken</source>
        <translation>la connexion au serveur X est rompue</translation>
    </message>
    <message>
        <source>Unsupported screen format: depth %1, %2 bits per pixel</source>
        <translation>Format d&apos;écran non pris en charge&#xa0;: profondeur %1, %2 bits par pixel</translation>
    </message>
    <message>
        <source>Not enough memory for a capture of %1 x %2 pixels</source>
        <translation>Mémoire insuffisante pour une capture de %1 × %2 pixels</translation>
    </message>
    <message>
        <source>Cannot copy the screen: %1</source>
        <translation>Impossible de copier l&apos;écran&#xa0;: %1</translation>
    </message>
    <message>
        <source>Screen capture needs an X11 display</source>
        <translation>La capture d&apos;écran nécessite un affichage X11</translation>
    </message>
    <message>
        <source>Cannot capture an empty rectangle of %1 x %2 pixels</source>
        <translation>Impossible de capturer un rectangle vide de %1 × %2 pixels</translation>
    </message>
    <message>
        <source>Cannot copy the screen: the X connection is broken</source>
        <translation>Impossible de copier l&apos;écran&#xa0;: la connexion au serveur X est rompue</translation>
    </message>
</context>
<context>
    <name>orv::Settings</name>
    <message>
        <source>it is a link that another user made in a shared folder</source>
        <translation>c&apos;est un lien qu&apos;un autre utilisateur a créé dans un dossier partagé</translation>
    </message>
    <message>
        <source>Not a regular file</source>
        <translation>Ce n&apos;est pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation>Impossible d&apos;écrire dans %1</translation>
    </message>
    <message>
        <source>Failed to set data for &apos;%1&apos;</source>
        <translation>Impossible d&apos;enregistrer les données de «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>Invalid registry name &apos;%1&apos;</source>
        <translation>Nom de registre non valide «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>Failed to get data for &apos;%1&apos;</source>
        <translation>Impossible de lire les données de «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>Invalid data type for &apos;%1&apos;</source>
        <translation>Type de données non valide pour «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>Loading the skin ended the last start</source>
        <translation>Le chargement de l&apos;habillage a interrompu le dernier démarrage</translation>
    </message>
</context>
<context>
    <name>orv::Viewer</name>
    <message>
        <source>Image size: %1 x %2</source>
        <translation>Taille de l&apos;image&#xa0;: %1 × %2</translation>
    </message>
    <message>
        <source>ORV! View</source>
        <translation>ORV! Affichage</translation>
    </message>
    <message>
        <source>Capture at full size</source>
        <translation>Capture en taille réelle</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Capture</translation>
    </message>
</context>
</TS>
