<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>orv::AboutBox</name>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Measures, captures, saves and prints
any part of the screen.</source>
        <translation>Vermisst, erfasst, speichert und druckt
beliebige Bereiche des Bildschirms.</translation>
    </message>
    <message>
        <source>Write to support</source>
        <translation>An den Support schreiben</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Can&apos;t execute default browser</source>
        <translation>Der Standard-Browser kann nicht gestartet werden</translation>
    </message>
    <message>
        <source>Can&apos;t execute default emailer</source>
        <translation>Das Standard-E-Mail-Programm kann nicht gestartet werden</translation>
    </message>
    <message>
        <source>%1 logo</source>
        <translation>%1-Logo</translation>
    </message>
</context>
<context>
    <name>orv::CaptureFrame</name>
    <message>
        <source>ORV! Capture frame</source>
        <translation>ORV! Aufnahmerahmen</translation>
    </message>
    <message>
        <source>The hole: %1 x %2 pixels at %3, %4 on the screen</source>
        <translation>Das Loch: %1 x %2 Pixel an %3, %4 auf dem Bildschirm</translation>
    </message>
</context>
<context>
    <name>orv::ClipboardPicture</name>
    <message>
        <source>The capture could not be put on the clipboard: another program holds it. Capture again to copy it.</source>
        <translation>Die Aufnahme konnte nicht in die Zwischenablage gelegt werden: Ein anderes Programm hält sie. Nehmen Sie erneut auf, um sie zu kopieren.</translation>
    </message>
</context>
<context>
    <name>orv::FileDialogs</name>
    <message>
        <source>(None)</source>
        <translation>(Keines)</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
</context>
<context>
    <name>orv::Guard</name>
    <message>
        <source>Not enough memory</source>
        <translation>Nicht genügend Speicher</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
</context>
<context>
    <name>orv::HelpBook</name>
    <message>
        <source>Cannot open the help page %1</source>
        <translation>Die Hilfeseite %1 kann nicht geöffnet werden</translation>
    </message>
</context>
<context>
    <name>orv::ImageFiles</name>
    <message>
        <source>The image is too large for a BMP file</source>
        <translation>Das Bild ist zu groß für eine BMP-Datei</translation>
    </message>
    <message>
        <source>A PNG file cannot hold an empty image</source>
        <translation>Eine PNG-Datei kann kein leeres Bild enthalten</translation>
    </message>
    <message>
        <source>The image cannot be compressed</source>
        <translation>Das Bild kann nicht komprimiert werden</translation>
    </message>
    <message>
        <source>Cannot create file %1: %2</source>
        <translation>Die Datei %1 kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>Cannot write file %1: %2</source>
        <translation>Die Datei %1 kann nicht geschrieben werden: %2</translation>
    </message>
</context>
<context>
    <name>orv::PictureDecoder</name>
    <message>
        <source>Picture decoder gave no valid answer</source>
        <translation>Der Bilddecoder hat keine gültige Antwort gegeben</translation>
    </message>
    <message>
        <source>Picture decoder cannot be started (%1)</source>
        <translation>Der Bilddecoder kann nicht gestartet werden (%1)</translation>
    </message>
    <message>
        <source>Picture takes too long to decode</source>
        <translation>Das Dekodieren des Bildes dauert zu lange</translation>
    </message>
    <message>
        <source>Picture decoder ended by SIG%1</source>
        <translation>Der Bilddecoder wurde durch SIG%1 beendet</translation>
    </message>
    <message>
        <source>Picture decoder failed with exit status %1</source>
        <translation>Der Bilddecoder ist mit Exit-Status %1 fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>orv::PictureLoader</name>
    <message>
        <source>Bitmap image is not valid</source>
        <translation>Das Bitmap-Bild ist ungültig</translation>
    </message>
    <message>
        <source>JPEG image is not valid</source>
        <translation>Das JPEG-Bild ist ungültig</translation>
    </message>
    <message>
        <source>Icon image is not valid</source>
        <translation>Das Symbol ist ungültig</translation>
    </message>
    <message>
        <source>Metafile is not valid</source>
        <translation>Die Metadatei ist ungültig</translation>
    </message>
    <message>
        <source>Picture is too large (%1 x %2 pixels)</source>
        <translation>Das Bild ist zu groß (%1 × %2 Pixel)</translation>
    </message>
    <message>
        <source>Bitmap image is truncated</source>
        <translation>Das Bitmap-Bild ist unvollständig</translation>
    </message>
    <message>
        <source>JPEG image is truncated</source>
        <translation>Das JPEG-Bild ist unvollständig</translation>
    </message>
    <message>
        <source>Metafile is truncated</source>
        <translation>Die Metadatei ist unvollständig</translation>
    </message>
    <message>
        <source>Metafiles cannot be drawn</source>
        <translation>Metadateien können nicht gezeichnet werden</translation>
    </message>
    <message>
        <source>Metafile is too large</source>
        <translation>Die Metadatei ist zu groß</translation>
    </message>
    <message>
        <source>Unknown picture file extension (.%1)</source>
        <translation>Unbekannte Endung einer Bilddatei (.%1)</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. Not a regular file</source>
        <translation>Die Datei „%1“ kann nicht geöffnet werden. Keine reguläre Datei</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht geöffnet werden. %2</translation>
    </message>
    <message>
        <source>Cannot read file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht gelesen werden. %2</translation>
    </message>
    <message>
        <source>Picture file &quot;%1&quot; is too large</source>
        <translation>Die Bilddatei „%1“ ist zu groß</translation>
    </message>
</context>
<context>
    <name>orv::PortalCapture</name>
    <message>
        <source>the screen cast shows no change on the screen</source>
        <translation>die Bildschirmübertragung zeigt keine Änderung auf dem Bildschirm</translation>
    </message>
</context>
<context>
    <name>orv::PortalRequest</name>
    <message>
        <source>Cannot capture the screen: there is no desktop session bus (%1)</source>
        <translation>Der Bildschirm kann nicht aufgenommen werden: Es gibt keinen Sitzungsbus der Arbeitsumgebung (%1)</translation>
    </message>
    <message>
        <source>Cannot capture the screen: no %1 portal answers (%2)</source>
        <translation>Der Bildschirm kann nicht aufgenommen werden: Kein Portal für %1 antwortet (%2)</translation>
    </message>
</context>
<context>
    <name>orv::PortalScreenshot</name>
    <message>
        <source>Cannot capture the screen: %1</source>
        <translation>Der Bildschirm kann nicht aufgenommen werden: %1</translation>
    </message>
    <message>
        <source>the screenshot portal did not answer</source>
        <translation>das Bildschirmfoto-Portal hat nicht geantwortet</translation>
    </message>
    <message>
        <source>the screenshot was refused</source>
        <translation>das Bildschirmfoto wurde abgelehnt</translation>
    </message>
    <message>
        <source>the screenshot portal failed</source>
        <translation>das Bildschirmfoto-Portal ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>the screenshot portal gave no picture</source>
        <translation>das Bildschirmfoto-Portal hat kein Bild geliefert</translation>
    </message>
    <message>
        <source>the portal&apos;s picture cannot be read</source>
        <translation>das Bild des Portals kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>the desktop&apos;s question whether orv may take screenshots was not answered; capture again to answer it</source>
        <translation>die Frage der Arbeitsumgebung, ob orv Bildschirmfotos aufnehmen darf, wurde nicht beantwortet; nehmen Sie erneut auf, um sie zu beantworten</translation>
    </message>
</context>
<context>
    <name>orv::PreferencesDialog</name>
    <message>
        <source>ORV! Preferences</source>
        <translation>ORV! Einstellungen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Show hints</source>
        <translation>Hinweise anzeigen</translation>
    </message>
    <message>
        <source>Hide Remote Control while capture</source>
        <translation>Fernbedienung während der Aufnahme ausblenden</translation>
    </message>
    <message>
        <source>Skin:</source>
        <translation>Design:</translation>
    </message>
    <message>
        <source>Show rulers</source>
        <translation>Lineale anzeigen</translation>
    </message>
    <message>
        <source>Update rulers while dragging</source>
        <translation>Lineale beim Ziehen aktualisieren</translation>
    </message>
    <message>
        <source>Bitmaps (*.bmp *.BMP)</source>
        <translation>Bitmap-Bilder (*.bmp *.BMP)</translation>
    </message>
    <message>
        <source>Browse for a skin</source>
        <translation>Design auswählen</translation>
    </message>
</context>
<context>
    <name>orv::PrintPreview</name>
    <message>
        <source>Paper size: %1 x %2 inches</source>
        <translation>Papiergröße: %1 × %2 Zoll</translation>
    </message>
    <message>
        <source>Paper size: %1 x %2 mm</source>
        <translation>Papiergröße: %1 × %2 mm</translation>
    </message>
    <message>
        <source>ORV! Print Preview</source>
        <translation>ORV! Druckvorschau</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Setup...</source>
        <translation>Einrichten …</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Units:</source>
        <translation>Einheit:</translation>
    </message>
    <message>
        <source>inches</source>
        <translation>Zoll</translation>
    </message>
    <message>
        <source>Center vertically</source>
        <translation>Vertikal zentrieren</translation>
    </message>
    <message>
        <source>Center horizontally</source>
        <translation>Horizontal zentrieren</translation>
    </message>
    <message>
        <source>Top:</source>
        <translation>Oben:</translation>
    </message>
    <message>
        <source>Left:</source>
        <translation>Links:</translation>
    </message>
    <message>
        <source>Print color background</source>
        <translation>Hintergrund drucken</translation>
    </message>
    <message>
        <source>Copies:</source>
        <translation>Kopien:</translation>
    </message>
    <message>
        <source>Printer: %1</source>
        <translation>Drucker: %1</translation>
    </message>
    <message>
        <source>Unable to print on %1</source>
        <translation>Drucken auf %1 nicht möglich</translation>
    </message>
    <message>
        <source>Unable to print on %1: %2</source>
        <translation>Drucken auf %1 nicht möglich: %2</translation>
    </message>
    <message>
        <source>Page preview</source>
        <translation>Seitenvorschau</translation>
    </message>
    <message>
        <source>The paper, its printable area and the capture where it will print</source>
        <translation>Das Papier, sein bedruckbarer Bereich und die Aufnahme dort, wo sie gedruckt wird</translation>
    </message>
</context>
<context>
    <name>orv::Printing</name>
    <message>
        <source>No printer installed</source>
        <translation>Kein Drucker installiert</translation>
    </message>
    <message>
        <source>Print Setup</source>
        <translation>Druckereinrichtung</translation>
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
        <translation>MP4-Video (*.mp4)</translation>
    </message>
    <message>
        <source>WebM video (*.webm)</source>
        <translation>WebM-Video (*.webm)</translation>
    </message>
    <message>
        <source>GIF animation (*.gif)</source>
        <translation>GIF-Animation (*.gif)</translation>
    </message>
    <message>
        <source>Animated PNG (*.png)</source>
        <translation>Animiertes PNG (*.png)</translation>
    </message>
    <message>
        <source>recording</source>
        <translation>Aufzeichnung</translation>
    </message>
    <message>
        <source>Cannot make a file for the recording in %1: %2</source>
        <translation>In %1 kann keine Datei für die Aufzeichnung angelegt werden: %2</translation>
    </message>
    <message>
        <source>Nothing could stop a recording of the whole screen: orv record --stop needs XDG_RUNTIME_DIR, a folder of yours that no one else may enter.</source>
        <translation>Nichts könnte eine Aufzeichnung des ganzen Bildschirms beenden: orv record --stop braucht XDG_RUNTIME_DIR, einen Ordner, den nur Sie betreten dürfen.</translation>
    </message>
    <message>
        <source>%1 of %2 frames were dropped: this machine did not keep up with %3 frames per second at %4 x %5.</source>
        <translation>%1 von %2 Bildern wurden ausgelassen: Dieser Rechner kam mit %3 Bildern pro Sekunde bei %4 x %5 nicht mit.</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 existiert bereits.
Möchten Sie die Datei ersetzen?</translation>
    </message>
    <message>
        <source>Cannot create file %1: %2</source>
        <translation>Die Datei %1 kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>Cannot write file %1: %2</source>
        <translation>Die Datei %1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Recording needs an X11 session or the desktop portal&apos;s screen cast: in this Wayland session orv records nothing (%1).</source>
        <translation>Die Aufnahme braucht eine X11-Sitzung oder die Bildschirmübertragung des Desktop-Portals: In dieser Wayland-Sitzung nimmt orv nichts auf (%1).</translation>
    </message>
    <message>
        <source>Only what one monitor shows can be recorded: the screen cast shows %1,%2 %3 x %4.</source>
        <translation>Aufnehmen lässt sich nur, was ein Bildschirm zeigt: Die Bildschirmübertragung zeigt %1,%2 %3 x %4.</translation>
    </message>
    <message>
        <source>no screen cast</source>
        <translation>keine Bildschirmübertragung</translation>
    </message>
</context>
<context>
    <name>orv::RemoteControl</name>
    <message>
        <source>Full screen</source>
        <translation>Vollbild</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Aufnehmen</translation>
    </message>
    <message>
        <source>Save as...</source>
        <translation>Speichern unter …</translation>
    </message>
    <message>
        <source>Print...</source>
        <translation>Drucken …</translation>
    </message>
    <message>
        <source>Preferences...</source>
        <translation>Einstellungen …</translation>
    </message>
    <message>
        <source>Double-click to view</source>
        <translation>Zum Anzeigen doppelklicken</translation>
    </message>
    <message>
        <source>Remote control</source>
        <translation>Fernbedienung</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimieren</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Hides the capture frame, so that Capture takes the whole screen</source>
        <translation>Blendet den Aufnahmerahmen aus, sodass Aufnehmen den ganzen Bildschirm nimmt</translation>
    </message>
    <message>
        <source>Copies what shows through the frame&apos;s hole, or the whole screen in full-screen mode, and puts it on the clipboard. Return captures too when no other control has the focus</source>
        <translation>Kopiert, was durch das Loch des Rahmens zu sehen ist, im Vollbildmodus den ganzen Bildschirm, in die Zwischenablage. Die Eingabetaste nimmt ebenfalls auf, wenn kein anderes Element den Fokus hat</translation>
    </message>
    <message>
        <source>Saves the capture as a BMP, JPEG or PNG file</source>
        <translation>Speichert die Aufnahme als BMP-, JPEG- oder PNG-Datei</translation>
    </message>
    <message>
        <source>Prints the capture at the size it had on the screen</source>
        <translation>Druckt die Aufnahme in der Größe, die sie auf dem Bildschirm hatte</translation>
    </message>
    <message>
        <source>Opens the preferences</source>
        <translation>Öffnet die Einstellungen</translation>
    </message>
    <message>
        <source>Drag it to move the remote control</source>
        <translation>Ziehen, um die Fernbedienung zu verschieben</translation>
    </message>
    <message>
        <source>Opens the menu</source>
        <translation>Öffnet das Menü</translation>
    </message>
    <message>
        <source>%1 (%2, %3)</source>
        <translation>%1 (%2, %3)</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Aufzeichnen</translation>
    </message>
    <message>
        <source>Stop recording</source>
        <translation>Aufzeichnung beenden</translation>
    </message>
    <message>
        <source>%1 (%2 copies)</source>
        <translation>%1 (%2 kopiert)</translation>
    </message>
    <message>
        <source>No capture yet</source>
        <translation>Noch keine Aufnahme</translation>
    </message>
    <message>
        <source>The last capture, %1 x %2 pixels</source>
        <translation>Die letzte Aufnahme, %1 x %2 Pixel</translation>
    </message>
</context>
<context>
    <name>orv::Rulers</name>
    <message>
        <source>Drag and resize</source>
        <translation>Ziehen und Größe ändern</translation>
    </message>
</context>
<context>
    <name>orv::SaveAs</name>
    <message>
        <source>Bitmap files (*.bmp)</source>
        <translation>Bitmap-Dateien (*.bmp)</translation>
    </message>
    <message>
        <source>JPEG files (*.jpg)</source>
        <translation>JPEG-Dateien (*.jpg)</translation>
    </message>
    <message>
        <source>PNG files (*.png)</source>
        <translation>PNG-Dateien (*.png)</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 existiert bereits.
Möchten Sie die Datei ersetzen?</translation>
    </message>
</context>
<context>
    <name>orv::SaveDialogs</name>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
</context>
<context>
    <name>orv::ScreenCast</name>
    <message>
        <source>Cannot capture the screen: %1</source>
        <translation>Der Bildschirm kann nicht aufgenommen werden: %1</translation>
    </message>
    <message>
        <source>the screen cast portal did not answer</source>
        <translation>das Portal für die Bildschirmübertragung hat nicht geantwortet</translation>
    </message>
    <message>
        <source>the screen cast was refused</source>
        <translation>die Bildschirmübertragung wurde abgelehnt</translation>
    </message>
    <message>
        <source>the screen cast portal failed</source>
        <translation>das Portal für die Bildschirmübertragung ist gescheitert</translation>
    </message>
    <message>
        <source>PipeWire cannot start</source>
        <translation>PipeWire kann nicht starten</translation>
    </message>
    <message>
        <source>the screen cast&apos;s PipeWire connection failed</source>
        <translation>die PipeWire-Verbindung der Bildschirmübertragung ist gescheitert</translation>
    </message>
    <message>
        <source>the screen cast&apos;s stream cannot be made</source>
        <translation>der Datenstrom der Bildschirmübertragung kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>the screen cast&apos;s stream cannot be connected (%1)</source>
        <translation>der Datenstrom der Bildschirmübertragung kann nicht verbunden werden (%1)</translation>
    </message>
    <message>
        <source>there is no desktop session bus (%1)</source>
        <translation>es gibt keinen Sitzungsbus der Arbeitsumgebung (%1)</translation>
    </message>
    <message>
        <source>the desktop portal offers no screen cast</source>
        <translation>das Portal der Arbeitsumgebung bietet keine Bildschirmübertragung an</translation>
    </message>
    <message>
        <source>the screen cast portal gave no stream</source>
        <translation>das Portal für die Bildschirmübertragung hat keinen Datenstrom geliefert</translation>
    </message>
    <message>
        <source>the screen cast portal gave no PipeWire connection (%1)</source>
        <translation>das Portal für die Bildschirmübertragung hat keine PipeWire-Verbindung geliefert (%1)</translation>
    </message>
    <message>
        <source>the screen cast does not start</source>
        <translation>die Bildschirmübertragung startet nicht</translation>
    </message>
    <message>
        <source>the screen cast ended (%1)</source>
        <translation>die Bildschirmübertragung wurde beendet (%1)</translation>
    </message>
    <message>
        <source>the screen cast has ended</source>
        <translation>die Bildschirmübertragung ist beendet</translation>
    </message>
    <message>
        <source>not enough memory for the capture</source>
        <translation>nicht genug Speicher für die Aufnahme</translation>
    </message>
</context>
<context>
    <name>orv::ScreenGrabber</name>
    <message>
        <source>X error %1</source>
        <translation>X-Fehler %1</translation>
    </message>
    <message>
        <source>the X connection is broken</source>
        <translation>die Verbindung zum X-Server ist unterbrochen</translation>
    </message>
    <message>
        <source>Unsupported screen format: depth %1, %2 bits per pixel</source>
        <translation>Nicht unterstütztes Bildschirmformat: Farbtiefe %1, %2 Bit pro Pixel</translation>
    </message>
    <message>
        <source>Not enough memory for a capture of %1 x %2 pixels</source>
        <translation>Nicht genügend Speicher für eine Aufnahme von %1 × %2 Pixeln</translation>
    </message>
    <message>
        <source>Cannot copy the screen: %1</source>
        <translation>Der Bildschirm kann nicht kopiert werden: %1</translation>
    </message>
    <message>
        <source>Screen capture needs an X11 display</source>
        <translation>Bildschirmaufnahmen benötigen eine X11-Anzeige</translation>
    </message>
    <message>
        <source>Cannot capture an empty rectangle of %1 x %2 pixels</source>
        <translation>Ein leeres Rechteck von %1 × %2 Pixeln kann nicht aufgenommen werden</translation>
    </message>
    <message>
        <source>Cannot copy the screen: the X connection is broken</source>
        <translation>Der Bildschirm kann nicht kopiert werden: die Verbindung zum X-Server ist unterbrochen</translation>
    </message>
</context>
<context>
    <name>orv::Settings</name>
    <message>
        <source>it is a link that another user made in a shared folder</source>
        <translation>es ist eine Verknüpfung, die ein anderer Benutzer in einem gemeinsamen Ordner angelegt hat</translation>
    </message>
    <message>
        <source>Not a regular file</source>
        <translation>Keine reguläre Datei</translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation>In %1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Failed to set data for &apos;%1&apos;</source>
        <translation>Die Daten für „%1“ können nicht gespeichert werden</translation>
    </message>
    <message>
        <source>Invalid registry name &apos;%1&apos;</source>
        <translation>Ungültiger Registrierungsname „%1“</translation>
    </message>
    <message>
        <source>Failed to get data for &apos;%1&apos;</source>
        <translation>Die Daten für „%1“ können nicht gelesen werden</translation>
    </message>
    <message>
        <source>Invalid data type for &apos;%1&apos;</source>
        <translation>Ungültiger Datentyp für „%1“</translation>
    </message>
    <message>
        <source>Loading the skin ended the last start</source>
        <translation>Das Laden des Designs hat den letzten Start abgebrochen</translation>
    </message>
</context>
<context>
    <name>orv::Viewer</name>
    <message>
        <source>Image size: %1 x %2</source>
        <translation>Bildgröße: %1 × %2</translation>
    </message>
    <message>
        <source>ORV! View</source>
        <translation>ORV! Ansicht</translation>
    </message>
    <message>
        <source>Capture at full size</source>
        <translation>Aufnahme in voller Größe</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Aufnahme</translation>
    </message>
</context>
</TS>
