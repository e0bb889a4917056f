#!/bin/sh
# install-deps.sh GROUP...          installs the Debian packages of the groups
# install-deps.sh --print GROUP...  names them, installs nothing
#
# Groups, by what they are for:
#   run    build and run the Linux program
#   exe    build the Windows executable
#   test   run every test (needs run and exe too)
#   docs   draw the pictures in docs/
#   bench  run the benchmarks
#   dist   build the Debian package and the release files (make dist)
#   web    build the program for the browser (its npm packages, pinned in
#          tests/web/npm and bench/web, come with the npm that nodejs brings)
#   webtest  test the page in headless Chromium, Firefox ESR and WebKitGTK
# Idempotent: when everything is there already it only checks and returns.
set -eu

packages() {
    case $1 in
    run) echo g++ cmake make pkgconf python3 qt6-base-dev qt6-wayland \
        libxcb1-dev libxau-dev ;;
    exe) echo cmake make python3 g++-mingw-w64-i686 ;;
    # locales-all: the Wine boxes' Russian labels that the README's words are checked against;
    # locales: the sources that the terminal's tests build their locales from;
    # gettext (msgfmt) and gettext-base (gettext): the catalogue and the gettext program
    # that the boxes' choice of language is checked against.
    # The release's judges: lintian, appstream, desktop-file-utils, man-db; reprotest
    # builds each release file twice, varying what it can without a chroot:
    # faketime (time), disorderfs (file order), locales-all (locale); diffoscope
    # shows a difference, unzip lets it look into the zip. fonts-lklug-sinhala: Qt
    # warns on every Sinhala box where no font has the script. python3-gi with
    # AppStream's typelib (GLib's comes with it): the desktop entry and the
    # metadata read in each language as desktops and software centres read them.
    test) echo googletest clang-format clang-tidy eslint flake8 shellcheck python3-pefile python3-xlib \
        wine wine32:i386 xvfb xauth xdotool x11-utils clang libclang-rt-14-dev llvm-14 \
        valgrind strace desktop-file-utils sway wtype grim metacity locales locales-all \
        gettext gettext-base python3-pyte \
        at-spi2-core python3-pyatspi dbus-daemon fonts-lklug-sinhala \
        lintian appstream man-db reprotest diffoscope-minimal faketime disorderfs unzip \
        python3-gi gir1.2-appstream-1.0 ;;
    # xfwm4 frames the Linux box on X (dbus-daemon's dbus-run-session gives it
    # the session bus it reads its settings over) and sway on Wayland;
    # locales-all has ru_RU.UTF-8 for the Russian labels; fonts-wine has the
    # glyphs of Wine's caption buttons.
    docs) echo graphviz imagemagick xvfb xdotool python3-xlib wine wine32:i386 fonts-wine xfwm4 \
        dbus-daemon locales-all sway wtype grim ;;
    # qt6-gtk-platformtheme: the Qt box's first box on GNOME, with GTK's theme
    # and without it.
    bench) echo zenity xvfb xdotool python3-xlib python3-pefile wine wine32:i386 \
        qt6-gtk-platformtheme ;;
    # The package's own check builds locales from the locales package's
    # sources; git lists the tree's files for the clean copy.
    dist) echo build-essential debhelper dpkg-dev locales git ;;
    web) echo cmake make python3 emscripten nodejs ;;
    # locales-all: the browsers' languages; dpkg-dev: the web zip's test makes it.
    webtest) echo chromium python3-websocket firefox-esr webkit2gtk-driver xvfb locales-all \
        dpkg-dev ;;
    *)
        echo "install-deps.sh: no group '$1' (run, exe, test, docs, bench, dist, web, webtest)" >&2
        exit 2
        ;;
    esac
}

print=
if [ "${1:-}" = --print ]; then
    print=yes
    shift
fi
[ $# -gt 0 ] || set -- run

wanted=
for group in "$@"; do
    wanted="$wanted $(packages "$group")"
done
# shellcheck disable=SC2086 # one word a package
wanted=$(printf '%s\n' $wanted | sort -u)

if [ -n "$print" ]; then
    # shellcheck disable=SC2086
    echo $wanted
    exit 0
fi

missing=
for p in $wanted; do
    # dpkg-query knows an :i386 package only once the architecture is added.
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = installed ] || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then SUDO=; else SUDO=sudo; fi
echo "Installing:$missing"
case $missing in
*:i386*)
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        $SUDO dpkg --add-architecture i386
    fi
    ;;
esac
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
