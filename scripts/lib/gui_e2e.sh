# The window's end-to-end test: databin-gui.exe under Wine on a virtual X display (Xvfb), driven
# by real key presses and mouse drags (xdotool), its clipboard read back with xclip, and what it writes compared
# with what the command-line tool writes. Sourced by scripts/test after windows.sh.
# A font with Japanese, linked to the window's faces, so that its picture shows the characters.
GUI_E2E_PACKAGES=(xvfb xdotool xclip imagemagick python3-gi gir1.2-gtk-3.0 fonts-wqy-zenhei)

# The DLLs the window may import beyond databin.exe's: the shell, common controls and COM.
WINDOWS_GUI_DLLS='^(COMCTL32|GDI32|ole32|OLEAUT32|SHELL32|comdlg32|SHLWAPI|UxTheme|WindowsCodecs)\.dll$'

# run_gui_e2e HOST_BUILD_DIR: the host build gives the command-line tool and the sample archive
# maker; the window is $WIN_BUILD_DIR/databin-gui.exe. Leaves its screenshot at
# $WIN_BUILD_DIR/databin-gui.png. Every wait is bounded: the whole run takes under a minute.
run_gui_e2e() {
    local host_dir="$1"
    if [ "${DATABIN_TEST_WINDOWS:-1}" = 0 ]; then
        echo "Window end-to-end test skipped (DATABIN_TEST_WINDOWS=0)"
        return 0
    fi
    ensure_packages "${GUI_E2E_PACKAGES[@]}" "${WINE_PACKAGES[@]}"
    check_gui_imports "$WIN_BUILD_DIR/databin-gui.exe"
    local work="$WIN_BUILD_DIR/gui e2e"  # a blank in the path, as users have them
    rm -rf "$work"
    mkdir -p "$work"
    # The window starts at its first size and columns, whatever an earlier run left it.
    rm -f "$WIN_BUILD_DIR"/wineprefix*/drive_c/users/*/AppData/Roaming/databin/settings.txt
    echo "Window end-to-end test: $WIN_BUILD_DIR/databin-gui.exe under Wine on Xvfb"
    (
        local display
        display=$(free_x_display)
        Xvfb ":$display" -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
        local xvfb=$!
        trap 'kill "$xvfb" 2>/dev/null || true' EXIT
        export DISPLAY=":$display"
        LC_ALL=C.UTF-8 with_wine_prefix gui_e2e_steps "$host_dir" "$work"
        LC_ALL=C.UTF-8 with_wine_prefix gui_e2e_unicode_steps "$host_dir" "$work/unicode"
        LC_ALL=C.UTF-8 with_wine_prefix gui_e2e_open_entry_steps "$host_dir" "$work/open entry"
        LC_ALL=C.UTF-8 with_wine_prefix gui_e2e_drag_out_steps "$host_dir" "$work/drag out"
        LC_ALL=C.UTF-8 with_wine_prefix gui_e2e_preview_steps "$host_dir" "$work/preview"
        LC_ALL=C.UTF-8 with_wine_prefix gui_e2e_register_steps "$host_dir" "$work/register"
        LC_ALL=C.UTF-8 with_wine_prefix gui_e2e_scroll_steps "$host_dir" "$work/scroll"
        LC_ALL=C.UTF-8 with_wine_prefix gui_e2e_settings_steps "$host_dir" "$work/settings"
        # Its own prefix: the DPI is a setting of the prefix, which the other steps keep at 96.
        LC_ALL=C.UTF-8 WINE_PREFIX_DIR="$WIN_BUILD_DIR/wineprefix-dpi" with_wine_prefix gui_e2e_dpi_steps "$host_dir" \
            "$work/dpi" 144
    )
}

# check_gui_imports EXE: as check_system_imports, with the window's own system DLLs allowed.
check_gui_imports() {
    local exe="$1" dll foreign=()
    while read -r dll; do
        [[ "$dll" =~ $WINDOWS_SYSTEM_DLLS || "$dll" =~ $WINDOWS_GUI_DLLS ]] || foreign+=("$dll")
    done < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
    if [ ${#foreign[@]} -ne 0 ]; then
        echo "$exe needs DLLs that Windows does not have: ${foreign[*]}" >&2
        return 1
    fi
}

# The Windows path Wine gives a Linux path (its drive Z: is the root).
wine_path() { printf 'Z:%s' "${1//\//\\}"; }

# wait_until SECONDS COMMAND...: runs COMMAND every half second until it succeeds; false when
# SECONDS pass first.
wait_until() {
    local tries=$(($1 * 2))
    shift
    while ! "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.5
    done
}

# The id of the shown window whose title matches NAME.
window_named() { timeout 5 xdotool search --onlyvisible --name "$1" | head -n 1 | grep .; }

keys() { timeout 10 xdotool key --delay 60 "$@"; }
typed() { timeout 20 xdotool type --delay 30 "$1"; }
# Puts TEXT into the focused control through the clipboard, as a user pastes a path copied from
# Explorer: what xdotool types is limited to the keyboard map, which holds no Japanese.
pasted() {
    printf '%s' "$1" | timeout 5 xclip -selection clipboard
    sleep 0.3
    keys ctrl+v
}

clipboard_is() { [ "$(timeout 5 xclip -o -selection clipboard | tr -d '\r')" = "$(cat "$1")" ]; }
# The entry numbers of the rows copied (the first cells) are those of file $1, one per line.
copied_entries_are() {
    keys ctrl+a ctrl+c
    [ "$(timeout 5 xclip -o -selection clipboard | tr -d '\r' | cut -f1)" = "$(cat "$1")" ]
}
# The update of archive $1 (DATA.BIN by default) is complete: it changed from original.bin and its
# rollback journal is gone.
archive_updated() {
    local archive="${1:-DATA.BIN}"
    ! cmp -s "$archive" original.bin && [ ! -e "$archive-journal" ]
}

# drag_onto_first_row WINDOW: drags the drag source's button (drag_source.py) with the mouse onto
# the first row of the window's entry list, in steps, as a hand would, and lets go.
drag_onto_first_row() {
    local X Y WIDTH HEIGHT SCREEN source from_x from_y to_x to_y
    eval "$(xdotool getwindowgeometry --shell "$(window_named '^drag source$')")"
    from_x=$((X + WIDTH / 2)) from_y=$((Y + HEIGHT / 2))
    eval "$(xdotool getwindowgeometry --shell "$1")"
    # The first row's entry number, below the menu, the toolbar, the filter and the list's
    # headings (at 96 dots per inch, Wine's default; Wine's window has no frame without a window
    # manager).
    to_x=$((X + 40)) to_y=$((Y + 107))
    drag_by_hand "$from_x" "$from_y" "$to_x" "$to_y"
}

# drag_by_hand FROM_X FROM_Y TO_X TO_Y: presses the mouse button at FROM, moves to TO in steps,
# as a hand would, and lets go.
drag_by_hand() {
    local from_x="$1" from_y="$2" to_x="$3" to_y="$4" step
    timeout 5 xdotool mousemove --sync "$from_x" "$from_y" mousedown 1
    for step in 1 2 3 4 5 6 7 8 9 10; do
        timeout 5 xdotool mousemove "$((from_x + (to_x - from_x) * step / 10))" "$((from_y + (to_y - from_y) * step / 10))"
        sleep 0.1
    done
    sleep 0.5
    timeout 5 xdotool mouseup 1
}

gui_e2e_fail() {
    echo "window end-to-end test failed: $1" >&2
    import -window root "$WIN_BUILD_DIR/databin-gui-failure.png" 2>/dev/null || true
    return 1
}

gui_e2e_steps() {
    local tool="$1/databin" work="$2"
    cd "$work"
    "$1/tools/make_sample_archive" DATA.BIN 400 7 >/dev/null
    cp DATA.BIN original.bin
    "$tool" ngpcList DATA.BIN >list.txt || true

    timeout 200 "$WINE" "$WIN_BUILD_DIR/databin-gui.exe" DATA.BIN >gui.log 2>&1 &
    local gui=$! window
    # The title names the archive once its rows are in.
    wait_until 60 window_named '^DATA.BIN - databin$' || { gui_e2e_fail "the window did not open DATA.BIN"; return 1; }
    window=$(window_named '^DATA.BIN - databin$')
    timeout 5 xdotool windowfocus --sync "$window" || true

    # Filter, go to the rows, select them all and copy: the clipboard holds ngpcList's rows.
    awk '$1 ~ /^[0-9]+$/ && NF == 7 && ($2 ~ /\.TMC$/ || ($1 >= 40 && $1 <= 45)) {
        printf "%s\t%s\t%s\t%s\t%s\t%s\t%s\t\n", $1, $2, $3, $4, $5, $6, $7 }' list.txt >expected-rows.txt
    [ -s expected-rows.txt ] || { gui_e2e_fail "ngpcList gave no rows"; return 1; }
    keys ctrl+l && typed '*.TMC 40-45' && keys Tab ctrl+a ctrl+c
    wait_until 10 clipboard_is expected-rows.txt || {
        diff <(timeout 5 xclip -o -selection clipboard | tr -d '\r') expected-rows.txt >&2
        gui_e2e_fail "the copied rows are not ngpcList's"
        return 1
    }

    # Extract the selection through the folder dialog: the files are ngpcExtract's.
    mkdir picked
    "$tool" ngpcExtract DATA.BIN expected '*.TMC' 40-45 >/dev/null
    keys ctrl+e
    wait_until 20 window_named '^Extract into folder$' || { gui_e2e_fail "no folder dialog"; return 1; }
    typed "$(wine_path "$work/picked")" && keys Return
    wait_until 30 diff -r picked expected || { gui_e2e_fail "the extracted files are not ngpcExtract's"; return 1; }
    sleep 1  # the messages pane shows the extract's line
    import -window "$window" "$WIN_BUILD_DIR/databin-gui.png"

    # Find text in the entries the filter picks: the rows left are ngpcFind's entries.
    "$tool" ngpcFind DATA.BIN model3 --in '*.TMC' 40-45 | sed -n 's/^Entry \([0-9]*\):.*/\1/p' >expected-found.txt
    [ -s expected-found.txt ] || { gui_e2e_fail "ngpcFind found nothing"; return 1; }
    keys ctrl+f
    wait_until 20 window_named '^Find in entries$' || { gui_e2e_fail "no Find dialog"; return 1; }
    typed model3 && keys Return
    wait_until 20 copied_entries_are expected-found.txt || { gui_e2e_fail "the rows found are not ngpcFind's"; return 1; }
    keys ctrl+shift+f

    # Replace the first numbered entry from 40 on with a chosen file; close the window, which
    # waits for the update; an unpack then gives the new file for it and the old ones for the rest.
    local entry name
    read -r entry name < <(awk '$1 ~ /^[0-9]+$/ && $1 >= 40 && $2 ~ /\.dat$/ { print $1, $2; exit }' list.txt)
    head -c 7000 /dev/urandom >"new file.dat"
    (mkdir before && cd before && "$tool" ngpcUnpack ../original.bin >/dev/null)
    keys ctrl+l && typed "$entry" && keys Tab Home ctrl+r
    wait_until 20 window_named '^Replace the entry with$' || { gui_e2e_fail "no file dialog"; return 1; }
    typed "$(wine_path "$work/new file.dat")" && keys Return
    # Closing the window during the update would cancel it: wait for its end.
    wait_until 30 archive_updated || { gui_e2e_fail "the archive was not updated"; return 1; }

    # Drop a file onto a row, as from a file manager: an X drag and drop, which Wine hands to the
    # window as a dropped file. The window asks, then that entry becomes the file.
    local dropped dropped_name
    read -r dropped dropped_name < <(awk '$1 ~ /^[0-9]+$/ && $1 > '"$entry"' && $2 ~ /\.dat$/ { print $1, $2; exit }' list.txt)
    head -c 5000 /dev/urandom >"dropped file.dat"
    cp DATA.BIN original.bin  # archive_updated compares with it
    keys ctrl+l && typed "$dropped" && keys Tab
    # Debian's Python, which has the GTK bindings; in a corner the window does not cover.
    timeout 60 /usr/bin/python3 "$PROJECT_ROOT/scripts/lib/drag_source.py" "$work/dropped file.dat" 1100 800 &
    local drag_source=$!
    wait_until 10 window_named '^drag source$' || { gui_e2e_fail "no drag source"; return 1; }
    drag_onto_first_row "$window"
    kill "$drag_source" 2>/dev/null || true  # it ends by itself once the drag ends
    wait_until 20 window_named '^databin$' || { gui_e2e_fail "the drop did not ask to replace entry $dropped"; return 1; }
    keys Return
    wait_until 30 archive_updated || { gui_e2e_fail "the drop did not update the archive"; return 1; }

    # Put a folder back: the dry run's lines are shown, and the backup option taken (Alt+B) with
    # its folder typed into the folder dialog. The entry's old content lands there.
    local modded mod_name
    read -r modded mod_name < <(awk '$1 ~ /^[0-9]+$/ && $1 > '"$dropped"' && $2 ~ /\.dat$/ { print $1, $2; exit }' list.txt)
    mkdir mods kept
    head -c 3000 /dev/urandom >"mods/$mod_name"
    cp DATA.BIN original.bin
    keys ctrl+i
    wait_until 20 window_named '^Put back the files of folder$' || { gui_e2e_fail "no folder dialog to put back"; return 1; }
    typed "$(wine_path "$work/mods")" && keys Return
    wait_until 30 window_named '^Put a folder back$' || { gui_e2e_fail "no question before putting back"; return 1; }
    sleep 0.5
    import -window root "$WIN_BUILD_DIR/databin-gui-put-back.png"  # the question, for a person to look at
    keys alt+b Return
    wait_until 20 window_named '^Back up the replaced entries into folder$' || { gui_e2e_fail "no backup folder dialog"; return 1; }
    typed "$(wine_path "$work/kept")" && keys Return
    wait_until 30 archive_updated || { gui_e2e_fail "putting the folder back did not update the archive"; return 1; }
    cmp "kept/$mod_name" "before/_outData/$mod_name" || { gui_e2e_fail "the backup is not entry $modded's content"; return 1; }
    sleep 1  # the job ends just after its journal goes; closing while it runs would ask first
    keys alt+f x
    wait_until 30 eval '! kill -0 '"$gui" || { gui_e2e_fail "the window did not close"; return 1; }
    (mkdir after && cd after && "$tool" ngpcUnpack ../DATA.BIN >/dev/null)
    cmp "after/_outData/$name" "new file.dat" || { gui_e2e_fail "entry $entry is not the chosen file"; return 1; }
    cmp "after/_outData/$dropped_name" "dropped file.dat" || { gui_e2e_fail "entry $dropped is not the dropped file"; return 1; }
    cmp "after/_outData/$mod_name" "mods/$mod_name" || { gui_e2e_fail "entry $modded is not the folder's file"; return 1; }
    local changed_name
    for changed_name in "$name" "$dropped_name" "$mod_name"; do rm "after/_outData/$changed_name" "before/_outData/$changed_name"; done
    diff -r before after >&2 || { gui_e2e_fail "entries other than $entry, $dropped and $modded changed"; return 1; }
    echo "window: filter, copy, extract, find, replace, drop and put back as the command-line tool does; $WIN_BUILD_DIR/databin-gui.png"
}

# The window with archives and folders named in Japanese and Cyrillic: open one from the command
# line and one through the Open dialog, find Japanese text, extract and put a folder back.
gui_e2e_unicode_steps() {
    local tool="$1/databin" work="$2"
    local face
    for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" "Segoe UI"; do
        "$WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$face" \
            /t REG_MULTI_SZ /d 'wqy-zenhei.ttc,WenQuanYi Zen Hei' /f >/dev/null 2>&1
    done
    local japanese="$work/デスクトップ/mods" cyrillic="$work/Моды"
    local archive="$japanese/アーカイブ.databin" other="$cyrillic/архив.databin"
    mkdir -p "$japanese" "$cyrillic/вывод" "$cyrillic/правки"
    cd "$work"
    "$1/tools/make_sample_archive" "$archive" 60 3 >/dev/null
    # Two entries hold the Japanese word; a third holds "???", which a search that lost the word
    # to the ANSI code page would find instead.
    printf 'camera: カメラ 1' >camera.dat && "$tool" ngpcImport camera.dat "$archive" 5 >/dev/null
    printf 'カメラの位置' >camera.dat && "$tool" ngpcImport camera.dat "$archive" 11 >/dev/null
    printf 'unknown: ???' >camera.dat && "$tool" ngpcImport camera.dat "$archive" 8 >/dev/null
    cp "$archive" "$other"
    "$tool" ngpcFind "$archive" カメラ | sed -n 's/^Entry \([0-9]*\):.*/\1/p' >expected-found.txt
    [ "$(wc -l <expected-found.txt)" = 2 ] || { gui_e2e_fail "ngpcFind did not find the Japanese word twice"; return 1; }

    timeout 200 "$WINE" "$WIN_BUILD_DIR/databin-gui.exe" "$(wine_path "$archive")" >gui.log 2>&1 &
    local gui=$! window
    wait_until 60 window_named 'アーカイブ\.databin - databin$' || { gui_e2e_fail "the window did not open $archive"; return 1; }
    window=$(window_named 'アーカイブ\.databin - databin$')
    timeout 5 xdotool windowfocus --sync "$window" || true

    keys ctrl+f
    wait_until 20 window_named '^Find in entries$' || { gui_e2e_fail "no Find dialog"; return 1; }
    pasted カメラ && keys Return
    wait_until 20 copied_entries_are expected-found.txt || { gui_e2e_fail "the rows found are not ngpcFind's for カメラ"; return 1; }
    sleep 1
    import -window "$window" "$WIN_BUILD_DIR/databin-gui-unicode.png"
    keys ctrl+shift+f

    # The Open dialog, then the whole archive extracted into a Cyrillic folder: ngpcExtract's files.
    keys ctrl+o
    wait_until 20 window_named '^Open' || { gui_e2e_fail "no Open dialog"; return 1; }
    pasted "$(wine_path "$other")" && keys Return
    wait_until 30 window_named 'архив\.databin - databin$' || { gui_e2e_fail "the Open dialog did not open $other"; return 1; }
    "$tool" ngpcExtract "$other" expected >/dev/null
    keys ctrl+l ctrl+a BackSpace Tab ctrl+a ctrl+e
    wait_until 20 window_named '^Extract into folder$' || { gui_e2e_fail "no folder dialog"; return 1; }
    pasted "$(wine_path "$cyrillic/вывод")" && keys Return
    wait_until 30 diff -r "$cyrillic/вывод" expected || { gui_e2e_fail "the files extracted into вывод are not ngpcExtract's"; return 1; }

    # Put back a Cyrillic folder: the entry becomes its file.
    local mod_name
    mod_name=$(ls expected | grep -m 1 '\.dat$')
    head -c 3000 /dev/urandom >"$cyrillic/правки/$mod_name"
    cd "$cyrillic" && cp архив.databin original.bin
    keys ctrl+i
    wait_until 20 window_named '^Put back the files of folder$' || { gui_e2e_fail "no folder dialog to put back"; return 1; }
    pasted "$(wine_path "$cyrillic/правки")" && keys Return
    wait_until 30 window_named '^Put a folder back$' || { gui_e2e_fail "no question before putting back правки"; return 1; }
    sleep 0.5
    keys Return
    wait_until 30 archive_updated архив.databin || { gui_e2e_fail "putting правки back did not update архив.databin"; return 1; }
    sleep 1
    keys alt+f x
    wait_until 30 eval '! kill -0 '"$gui" || { gui_e2e_fail "the window did not close"; return 1; }
    (mkdir -p after && cd after && "$tool" ngpcUnpack ../архив.databin >/dev/null)
    cmp "after/_outData/$mod_name" "правки/$mod_name" || { gui_e2e_fail "entry $mod_name is not the file of правки"; return 1; }
    echo "window: open, find, extract and put back with Japanese and Cyrillic names; $WIN_BUILD_DIR/databin-gui-unicode.png"
}

# The window run's private folders under the prefix's temporary folder.
private_folders() { find "$WINEPREFIX/drive_c/users" -maxdepth 6 -type d -name 'databin-[0-9]*' 2>/dev/null; }

# Open an entry in its program (Wine's notepad, given .dat files here), change its file as a save
# would, put it back when asked; change it again and close: the window offers it, puts it back,
# closes and removes its folder. The archive then holds the last file for that entry, and the
# other entries are unchanged.
gui_e2e_open_entry_steps() {
    local tool="$1/databin" work="$2"
    mkdir -p "$work"
    cd "$work"
    "$1/tools/make_sample_archive" DATA.BIN 120 7 >/dev/null
    cp DATA.BIN original.bin
    "$tool" ngpcList DATA.BIN >list.txt || true
    "$WINE" reg add 'HKLM\Software\Classes\.dat' /ve /d databin.test.dat /f >/dev/null 2>&1
    "$WINE" reg add 'HKLM\Software\Classes\databin.test.dat\shell\open\command' /ve /d 'notepad.exe "%1"' /f \
        >/dev/null 2>&1
    (mkdir before && cd before && "$tool" ngpcUnpack ../original.bin >/dev/null)
    local entry name
    read -r entry name < <(awk '$1 ~ /^[0-9]+$/ && $1 >= 40 && $2 ~ /\.dat$/ { print $1, $2; exit }' list.txt)
    private_folders | xargs -r rm -rf  # a crashed earlier run's

    timeout 200 "$WINE" "$WIN_BUILD_DIR/databin-gui.exe" DATA.BIN >gui.log 2>&1 &
    local gui=$! window file
    wait_until 60 window_named '^DATA.BIN - databin$' || { gui_e2e_fail "the window did not open DATA.BIN"; return 1; }
    window=$(window_named '^DATA.BIN - databin$')
    timeout 5 xdotool windowfocus --sync "$window" || true
    keys ctrl+l && typed "$entry" && keys Tab Home Return
    wait_until 90 window_named 'Notepad' || { gui_e2e_fail "entry $entry did not open in notepad"; return 1; }
    file=$(private_folders | head -n 1)/$name
    cmp "$file" "before/_outData/$name" || { gui_e2e_fail "the opened file is not entry $entry"; return 1; }

    head -c 6000 /dev/urandom >saved.dat
    cp saved.dat "$file"
    wait_until 20 window_named '^databin$' || { gui_e2e_fail "no question after $name was saved"; return 1; }
    sleep 0.5
    import -window root "$WIN_BUILD_DIR/databin-gui-put-back-opened.png"
    keys Return
    wait_until 30 archive_updated || { gui_e2e_fail "the saved $name was not put back"; return 1; }
    sleep 1  # the job ends just after its journal goes

    # Saved again and closed at once, before the window asks: closing offers it (Yes).
    cp DATA.BIN original.bin
    head -c 4000 /dev/urandom >saved.dat
    timeout 5 xdotool windowfocus --sync "$window" || true
    cp saved.dat "$file"
    keys alt+f x
    wait_until 20 window_named '^databin$' || { gui_e2e_fail "closing did not offer the changed $name"; return 1; }
    keys Return
    wait_until 30 eval '! kill -0 '"$gui" || { gui_e2e_fail "the window did not close after putting $name back"; return 1; }
    archive_updated || { gui_e2e_fail "closing did not put $name back"; return 1; }
    [ -z "$(private_folders)" ] || { gui_e2e_fail "the window left its folder: $(private_folders)"; return 1; }
    [ "$("$tool" ngpcList DATA.BIN | awk -v entry="$entry" '$1 == entry { print $2, $4 }')" = "$name 4000" ] || {
        gui_e2e_fail "ngpcList does not list entry $entry as $name of 4000 bytes"
        return 1
    }
    (mkdir after && cd after && "$tool" ngpcUnpack ../DATA.BIN >/dev/null)
    cmp "after/_outData/$name" saved.dat || { gui_e2e_fail "entry $entry is not the saved file"; return 1; }
    rm "after/_outData/$name" "before/_outData/$name"
    diff -r before after >&2 || { gui_e2e_fail "entries other than $entry changed"; return 1; }
    echo "window: an entry opened in its program and put back when saved and on closing; its folder removed"
}

# Drag two selected rows out onto a drop target (drop_target.exe, which copies what is dropped,
# named and virtual files alike): the files are ngpcExtract's.
gui_e2e_drag_out_steps() {
    local tool="$1/databin" work="$2"
    mkdir -p "$work/dropped"
    cd "$work"
    "$1/tools/make_sample_archive" DATA.BIN 120 7 >/dev/null
    "$tool" ngpcExtract DATA.BIN expected 40-41 >/dev/null
    private_folders | xargs -r rm -rf  # a crashed earlier run's

    # The drop target first: the window, opened last, then has the keyboard.
    timeout 100 "$WINE" "$WIN_BUILD_DIR/drop_target.exe" "$(wine_path "$work/dropped")" >target.log 2>&1 &
    local target=$!
    wait_until 30 window_named '^drop target$' || { gui_e2e_fail "no drop target"; return 1; }
    timeout 200 "$WINE" "$WIN_BUILD_DIR/databin-gui.exe" DATA.BIN >gui.log 2>&1 &
    local gui=$! window
    wait_until 60 window_named '^DATA.BIN - databin$' || { gui_e2e_fail "the window did not open DATA.BIN"; return 1; }
    window=$(window_named '^DATA.BIN - databin$')
    timeout 5 xdotool windowfocus --sync "$window" || true
    keys ctrl+l && typed 40-41 && keys Tab ctrl+a
    sleep 0.5
    [ -z "$(ls dropped)" ] || { gui_e2e_fail "files were written before the drop"; return 1; }
    local X Y WIDTH HEIGHT SCREEN from_x from_y to_x to_y
    eval "$(xdotool getwindowgeometry --shell "$window")"
    from_x=$((X + 40)) from_y=$((Y + 107))  # the first row, as in drag_onto_first_row
    eval "$(xdotool getwindowgeometry --shell "$(window_named '^drop target$')")"
    to_x=$((X + WIDTH / 2)) to_y=$((Y + HEIGHT / 2))
    drag_by_hand "$from_x" "$from_y" "$to_x" "$to_y"
    wait_until 30 diff -r dropped/virtual expected || { gui_e2e_fail "the dropped virtual files are not ngpcExtract's"; return 1; }
    diff -r --exclude=virtual dropped expected || { gui_e2e_fail "the dropped files are not ngpcExtract's"; return 1; }
    kill "$target" 2>/dev/null || true
    timeout 5 xdotool windowfocus --sync "$window" || true
    keys alt+f x
    wait_until 30 eval '! kill -0 '"$gui" || { gui_e2e_fail "the window did not close after the drag"; return 1; }
    [ -z "$(private_folders)" ] || { gui_e2e_fail "the window left its folder: $(private_folders)"; return 1; }
    echo "window: two rows dragged out onto a drop target are ngpcExtract's files, named and virtual, written at the drop"
}

# The colour of the middle of the preview pane, right of the list, in a new screenshot SHOT of
# WINDOW as "R G B" (0-255).
preview_middle_colour() {
    local X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    import -window "$1" "$2"
    # The pane's middle: 190 pixels left of the window's right edge at 96 DPI, and a third down,
    # where the list's rows (and so the pane beside them) are.
    convert "$2" -crop "9x9+$((WIDTH - 200))+$((HEIGHT / 3))" +repage -scale 1x1 -format '%[fx:int(255*r+0.5)] %[fx:int(255*g+0.5)] %[fx:int(255*b+0.5)]' info:
}
# The preview pane of WINDOW shows the colour #2a7fd4 (42 127 212), give or take a little.
preview_shows_blue() {
    preview_middle_colour "$1" "$2" | awk '{ exit !(($1 - 42) ^ 2 + ($2 - 127) ^ 2 + ($3 - 212) ^ 2 < 100) }'
}

first_copied_line_is() { [ "$(timeout 5 xclip -o -selection clipboard | tr -d '\r' | head -n 1)" = "$(cat "$1")" ]; }

# The preview pane beside the list: an entry holding a PNG of one colour shows that colour in the
# pane, and F3 hides and shows the pane; a text entry's text and a binary entry's first hex line
# are copied from the pane. Leaves databin-gui-preview-{image,text,hex}.png in $WIN_BUILD_DIR.
gui_e2e_preview_steps() {
    local tool="$1/databin" work="$2"
    mkdir -p "$work"
    cd "$work"
    "$1/tools/make_sample_archive" DATA.BIN 30 3 >/dev/null
    convert -size 64x64 "xc:#2a7fd4" png:colour.png
    printf 'A line of text to preview.\nAnd a second one, caf\xc3\xa9.\n' >text.txt
    printf '\x00\x01\x02\x03PREVIEW\xff\xfe\x7f\x20\x41\x42more bytes after the first line' >binary.dat
    "$tool" ngpcImport colour.png DATA.BIN 5 >/dev/null
    "$tool" ngpcImport text.txt DATA.BIN 6 >/dev/null
    "$tool" ngpcImport binary.dat DATA.BIN 7 >/dev/null
    printf '00000000  00 01 02 03 50 52 45 56  49 45 57 ff fe 7f 20 41  ....PREVIEW... A\n' >expected-hex.txt

    timeout 100 "$WINE" "$WIN_BUILD_DIR/databin-gui.exe" DATA.BIN >gui.log 2>&1 &
    local gui=$! window shot="$WIN_BUILD_DIR/databin-gui-preview"
    wait_until 60 window_named '^DATA.BIN - databin$' || { gui_e2e_fail "the window did not open DATA.BIN"; return 1; }
    window=$(window_named '^DATA.BIN - databin$')
    timeout 5 xdotool windowfocus --sync "$window" || true

    keys ctrl+l && typed 5 && keys Tab Home
    wait_until 10 preview_shows_blue "$window" "$shot-image.png" || {
        gui_e2e_fail "the preview of the PNG entry is not its colour ($(preview_middle_colour "$window" "$shot-image.png"))"
        return 1
    }
    keys F3
    wait_until 5 eval '! preview_shows_blue "$window" "$work/hidden.png"' || { gui_e2e_fail "F3 did not hide the preview"; return 1; }
    keys F3
    wait_until 5 preview_shows_blue "$window" "$work/shown.png" || { gui_e2e_fail "F3 did not show the preview again"; return 1; }

    # The text and the hex lines are copied from the pane, Tab away from the list.
    keys ctrl+l && typed 6 && keys Tab Home
    sleep 1
    keys Tab ctrl+a ctrl+c
    wait_until 10 clipboard_is text.txt || { gui_e2e_fail "the text preview is not the entry's text"; return 1; }
    import -window "$window" "$shot-text.png"
    keys ctrl+l && typed 7 && keys Tab Home
    sleep 1
    keys Tab ctrl+a ctrl+c
    wait_until 10 first_copied_line_is expected-hex.txt || {
        diff <(timeout 5 xclip -o -selection clipboard | tr -d '\r' | head -n 1) expected-hex.txt >&2
        gui_e2e_fail "the first hex line is not the entry's first 16 bytes"
        return 1
    }
    import -window "$window" "$shot-hex.png"
    keys alt+f x
    wait_until 30 eval '! kill -0 '"$gui" || { gui_e2e_fail "the window did not close"; return 1; }
    echo "window: the preview pane shows an image's colour, a text's text and a binary entry's hex; $shot-*.png"
}

# gui_e2e_dpi_steps HOST_BUILD_DIR WORK DPI...: opens the window at each DPI (Wine's LogPixels):
# the window lies on the screen (1280 by 900) at its size for the DPI, the bottom of its
# screenshot is the status bar, its grey with the rows' count in dark text, and the progress bar
# is empty once the archive is open. The screenshots are left at
# $WIN_BUILD_DIR/databin-gui-DPIdpi.png.
gui_e2e_dpi_steps() {
    local host_dir="$1" work="$2" dpi
    shift 2
    mkdir -p "$work"
    cd "$work"
    "$host_dir/tools/make_sample_archive" DATA.BIN 400 7 >/dev/null
    for dpi in "$@"; do
        "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
        timeout 100 "$WINE" "$WIN_BUILD_DIR/databin-gui.exe" DATA.BIN >gui.log 2>&1 &
        local gui=$! window X Y WIDTH HEIGHT SCREEN
        wait_until 60 window_named '^DATA.BIN - databin$' || { gui_e2e_fail "the window did not open DATA.BIN at $dpi DPI"; return 1; }
        window=$(window_named '^DATA.BIN - databin$')
        timeout 5 xdotool windowfocus --sync "$window" || true
        sleep 1
        eval "$(xdotool getwindowgeometry --shell "$window")"
        if [ "$X" -lt 0 ] || [ "$Y" -lt 0 ] || [ $((X + WIDTH)) -gt 1280 ] || [ $((Y + HEIGHT)) -gt 900 ]; then
            gui_e2e_fail "at $dpi DPI the window ($WIDTH by $HEIGHT at $X,$Y) does not fit the screen"
            return 1
        fi
        # As wide as its 1100 pixels at 96 DPI scaled, or the screen (less Wine's edges): else the
        # status bar's last part, placed at the DPI's scale, is cut off at the right.
        local wanted=$((1100 * dpi / 96 < 1280 ? 1100 * dpi / 96 : 1280))
        [ "$WIDTH" -ge $((wanted - 20)) ] || { gui_e2e_fail "at $dpi DPI the window is $WIDTH wide, not about $wanted"; return 1; }
        local shot="$WIN_BUILD_DIR/databin-gui-${dpi}dpi.png" strip mean light
        import -window "$window" "$shot"
        # The status bar's first part, a few pixels above the window's bottom edge.
        strip="$((300 * dpi / 96))x$((12 * dpi / 96))+0+$((HEIGHT - 16 * dpi / 96))"
        mean=$(convert "$shot" -crop "$strip" +repage -colorspace Gray -format '%[fx:mean]' info:)
        light=$(convert "$shot" -crop "$strip" +repage -colorspace Gray -threshold 50% -format '%[fx:mean]' info:)
        if ! awk -v mean="$mean" -v light="$light" 'BEGIN { exit !(mean > 0.6 && mean < 0.98 && light < 0.995) }'; then
            gui_e2e_fail "at $dpi DPI the window's bottom is no status bar (grey $mean, light $light)"
            return 1
        fi
        # No job runs: the progress bar, in the job's row below the list, holds no blue.
        local blue
        blue=$(convert "$shot" -crop "${WIDTH}x$((185 * dpi / 96))+0+$((HEIGHT - 185 * dpi / 96))" +repage \
            -fx 'b > 0.5 && r < 0.35 ? 1 : 0' -format '%[fx:mean]' info:)
        awk -v blue="$blue" 'BEGIN { exit !(blue == 0) }' || { gui_e2e_fail "at $dpi DPI the idle progress bar is not empty"; return 1; }
        keys alt+f x
        wait_until 30 eval '! kill -0 '"$gui" || { gui_e2e_fail "the window did not close at $dpi DPI"; return 1; }
    done
    echo "window: at $* DPI it fits the screen with its status bar; $WIN_BUILD_DIR/databin-gui-*dpi.png"
}

# classes_query KEY: HKCU\Software\Classes\KEY and its subkeys as Wine's reg lists them, without
# CRs; nothing when the key is not there.
classes_query() { "$WINE" reg query "HKCU\\Software\\Classes\\$1" /s 2>/dev/null | tr -d '\r'; }

# gui_e2e_register_steps HOST_BUILD_DIR WORK: databin-gui.exe --register writes the file type and its verbs under
# HKCU\Software\Classes, printing a line for each; again it changes nothing; --unregister takes
# every one away and leaves a value another program planted beforehand.
gui_e2e_register_steps() {
    local work="$2" exe="$WIN_BUILD_DIR/databin-gui.exe"
    local wexe wtool
    wexe=$(wine_path "$exe") wtool=$(wine_path "$WIN_BUILD_DIR/databin.exe")
    mkdir -p "$work"
    cd "$work"
    "$WINE" reg add 'HKCU\Software\Classes\.databin\OpenWithProgids' /v other.archive /t REG_SZ /d '' /f >/dev/null 2>&1
    "$WINE" "$exe" --register >register.txt || { gui_e2e_fail "--register failed: $(cat register.txt)"; return 1; }
    [ "$(grep -c '^set ' register.txt)" = 11 ] || { gui_e2e_fail "--register did not print 11 set lines: $(cat register.txt)"; return 1; }
    classes_query .databin >extension.txt
    classes_query databin.archive >type.txt
    local wanted
    while IFS= read -r wanted; do
        grep -qxF "$wanted" extension.txt type.txt || { gui_e2e_fail "after --register the registry lacks: $wanted"; cat extension.txt type.txt >&2; return 1; }
    done <<EOF2
    (Default)    REG_SZ    databin.archive
    databin.archive    REG_NONE    
    other.archive    REG_SZ    
    (Default)    REG_SZ    "$wexe",0
    (Default)    REG_SZ    "$wexe" "%1"
    (Default)    REG_SZ    "$wtool" "%1"
    (Default)    REG_SZ    "$wexe" --verify "%1"
    (Default)    REG_SZ    E&xtract to ARCHIVE_unpacked\\
EOF2
    "$WINE" "$exe" --register >again.txt || { gui_e2e_fail "--register again failed"; return 1; }
    [ "$(grep -c '^unchanged ' again.txt)" = 11 ] || { gui_e2e_fail "--register again changed something: $(cat again.txt)"; return 1; }
    "$WINE" "$exe" --unregister >unregister.txt || { gui_e2e_fail "--unregister failed: $(cat unregister.txt)"; return 1; }
    ! classes_query databin.archive | grep -q . || { gui_e2e_fail "--unregister left the file type"; return 1; }
    classes_query .databin >extension.txt
    grep -qxF '    other.archive    REG_SZ    ' extension.txt && ! grep -q 'databin\.archive' extension.txt || {
        gui_e2e_fail "--unregister did not leave .databin as another program had it"
        cat extension.txt >&2
        return 1
    }
    "$WINE" "$exe" --unregister >again.txt || { gui_e2e_fail "--unregister again failed"; return 1; }
    ! grep -q '^removed' again.txt || { gui_e2e_fail "--unregister again removed something: $(cat again.txt)"; return 1; }
    "$WINE" reg delete 'HKCU\Software\Classes\.databin' /f >/dev/null 2>&1
    echo "window: --register writes .databin's file type and verbs, again changes nothing, --unregister leaves another program's value"
}

# The window's settings file in the Wine prefix.
gui_settings_file() { printf '%s' "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/databin/settings.txt"; }

# gui_e2e_settings_steps HOST_BUILD_DIR WORK: the window's size and the name column's width,
# changed with the mouse, are there again when the window opens next.
gui_e2e_settings_steps() {
    local work="$2"
    mkdir -p "$work"
    cd "$work"
    "$1/tools/make_sample_archive" DATA.BIN 50 5 >/dev/null
    rm -f "$(gui_settings_file)"
    timeout 100 "$WINE" "$WIN_BUILD_DIR/databin-gui.exe" DATA.BIN >gui.log 2>&1 &
    local gui=$! window X Y WIDTH HEIGHT SCREEN
    wait_until 60 window_named '^DATA.BIN - databin$' || { gui_e2e_fail "the window did not open DATA.BIN"; return 1; }
    window=$(window_named '^DATA.BIN - databin$')
    timeout 5 xdotool windowfocus --sync "$window" || true
    timeout 5 xdotool windowsize --sync "$window" 900 640 || true
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    local x=$X y=$Y
    # The edge between the Entry and Name headings: the list's left (6 pixels in, a 2-pixel
    # border) plus Entry's 70 pixels; the headings lie just above the first row.
    timeout 5 xdotool mousemove --sync $((x + 78)) $((y + 92)) mousedown 1
    local step
    for step in 1 2 3 4 5; do timeout 5 xdotool mousemove $((x + 78 + 12 * step)) $((y + 92)); sleep 0.1; done
    timeout 5 xdotool mouseup 1
    sleep 0.5
    import -window "$window" "$WIN_BUILD_DIR/databin-gui-settings.png"
    keys alt+f x
    wait_until 30 eval '! kill -0 '"$gui" || { gui_e2e_fail "the window did not close"; return 1; }
    local widths
    widths=$(sed -n 's/^column_widths=//p' "$(gui_settings_file)")
    [ "${widths%%,*}" -ge 110 ] || { gui_e2e_fail "the Entry column's new width was not kept: $widths"; return 1; }

    # Again: the window comes back at that size, and the list with that width (which it keeps
    # when closed again).
    timeout 100 "$WINE" "$WIN_BUILD_DIR/databin-gui.exe" DATA.BIN >gui.log 2>&1 &
    gui=$!
    wait_until 60 window_named '^DATA.BIN - databin$' || { gui_e2e_fail "the window did not open DATA.BIN again"; return 1; }
    window=$(window_named '^DATA.BIN - databin$')
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$WIDTH" = 900 ] && [ "$HEIGHT" = 640 ] || { gui_e2e_fail "the window came back $WIDTH by $HEIGHT, not 900 by 640"; return 1; }
    timeout 5 xdotool windowfocus --sync "$window" || true
    keys alt+f x
    wait_until 30 eval '! kill -0 '"$gui" || { gui_e2e_fail "the window did not close again"; return 1; }
    [ "$(sed -n 's/^column_widths=//p' "$(gui_settings_file)")" = "$widths" ] || {
        gui_e2e_fail "the Entry column did not come back $widths wide: $(cat "$(gui_settings_file)")"
        return 1
    }
    rm -f "$(gui_settings_file)"
    echo "window: its size (900 by 640) and the Entry column's width (${widths%%,*}) are there when it opens again"
}

# gui_e2e_scroll_steps HOST_BUILD_DIR WORK: an archive of 100,000 entries opens, and while keys
# scroll its list from end to end (End, Home, PageDown), window_probe.exe asks the window to
# answer every 10 ms; the longest wait is printed (the model's own figures are in
# bench/gui_rows_bench.cpp: a timing under Wine on a shared machine is no pass or fail).
gui_e2e_scroll_steps() {
    local work="$2"
    mkdir -p "$work"
    cd "$work"
    "$1/tools/make_sample_archive" BIG.BIN 100000 9 64 >/dev/null
    local start=$SECONDS
    timeout 200 "$WINE" "$WIN_BUILD_DIR/databin-gui.exe" BIG.BIN >gui.log 2>&1 &
    local gui=$! window
    wait_until 120 window_named '^BIG.BIN - databin$' || { gui_e2e_fail "the window did not open BIG.BIN"; return 1; }
    local opened=$((SECONDS - start))
    window=$(window_named '^BIG.BIN - databin$')
    timeout 5 xdotool windowfocus --sync "$window" || true
    keys ctrl+l Tab
    "$WINE" "$WIN_BUILD_DIR/window_probe.exe" DatabinBrowser 8 >probe.txt 2>&1 &
    local probe=$!
    sleep 1
    local key
    for key in End Home Next Next Next End Home Next End; do
        keys "$key"
        sleep 0.4
    done
    wait "$probe" || { gui_e2e_fail "the window stopped answering while it scrolled: $(cat probe.txt)"; return 1; }
    keys End ctrl+c
    wait_until 10 eval '[ "$(timeout 5 xclip -o -selection clipboard | cut -f1)" = 99999 ]' ||
        { gui_e2e_fail "End did not reach entry 99999"; return 1; }
    import -window "$window" "$WIN_BUILD_DIR/databin-gui-100000.png"
    keys alt+f x
    wait_until 30 eval '! kill -0 '"$gui" || { gui_e2e_fail "the window did not close"; return 1; }
    echo "window: 100,000 entries open in ${opened} s and scroll end to end; $(tr -d '\r' <probe.txt | tail -n 1)"
}
