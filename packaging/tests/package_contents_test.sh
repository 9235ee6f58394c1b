#!/bin/sh
# The Debian package as built: named by the program's version; every path in
# one of the folders the layout allows, owned by root, with plain modes; the
# program run from the unpacked package alone finds its libraries and
# resources there and writes nothing below it; the component file starts
# that program; the desktop entry, the AppStream metadata and the copyright
# file are valid; lintian reports no error and, pedantic, no hardening and
# no spelling tag. The language packs' package holds the packs and their
# documentation alone, for every architecture, and the program depends on it
# at its own version. The fcitx5 add-on's package the
# same way: its library and .conf files in fcitx5's folders, depending on
# fcitx5 and on this very version of the program, which itself depends on
# nothing of fcitx5's. Needs no root.
#   package_contents_test.sh PACKAGE_FOLDER VERSION BUILD_FOLDER
set -eu
folder=$1
version=$2
build=$3
for tool in dpkg-deb lintian desktop-file-validate appstreamcli readelf; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed (scripts/setup installs it)"
    exit 77
  fi
done
if ! /usr/bin/python3 -c 'import debian.copyright' 2>/dev/null; then
  echo "SKIPPED: python3-debian is not installed (scripts/setup installs it)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

deb="$folder/tolvtype_${version}_amd64.deb"
[ -f "$deb" ] || { echo "FAIL: no $deb; the package folder holds: $(ls "$folder")"; exit 1; }
app=cn.sarvelun.inputmethod.TolvType

# The layout: the program and its libraries, the resources, the IBus
# component, the desktop entry, AppStream metadata, icons, the manual page,
# the documentation, and the command's link; and the folders above them.
dpkg-deb --fsys-tarfile "$deb" | tar -tv --numeric-owner >"$work/listing"
while read -r mode owner _ _ _ path rest; do
  case "$path" in
    ./usr/lib/tolvtype/*|./usr/share/tolvtype/*|./usr/share/doc/tolvtype/*) ;;
    ./usr/bin/tolvtype|./usr/share/ibus/component/tolvtype.xml|./usr/share/man/man1/tolvtype.1.gz) ;;
    ./usr/share/lintian/overrides/tolvtype|./usr/share/lintian/|./usr/share/lintian/overrides/) ;;
    ./usr/share/applications/$app.desktop|./usr/share/applications/ibus-setup-$app.desktop) ;;
    ./usr/share/applications/ibus-setup-$app.*.desktop) ;;
    ./usr/share/metainfo/$app.metainfo.xml) ;;
    ./usr/share/icons/hicolor/*/apps/$app.svg|./usr/share/icons/hicolor/*/apps/$app.png) ;;
    ./|./usr/|./usr/bin/|./usr/lib/|./usr/share/|./usr/share/doc/|./usr/share/ibus/|./usr/share/ibus/component/) ;;
    ./usr/share/man/|./usr/share/man/man1/|./usr/share/applications/|./usr/share/metainfo/) ;;
    ./usr/share/icons/|./usr/share/icons/hicolor/|./usr/share/icons/hicolor/*/|./usr/share/icons/hicolor/*/apps/) ;;
    *) fail "$path lies outside the package's folders" ;;
  esac
  [ "$owner" = "0/0" ] || fail "$path is owned by $owner, not root"
  case "$mode" in
    drwxr-xr-x|-rw-r--r--|lrwxrwxrwx) ;;
    -rwxr-xr-x) case "$path" in ./usr/lib/tolvtype/TolvType|./usr/lib/tolvtype/tolvtype-keeper) ;; *) fail "$path is executable" ;; esac ;;
    *) fail "$path has mode $mode" ;;
  esac
done <"$work/listing"
for expected in ./usr/lib/tolvtype/TolvType ./usr/lib/tolvtype/tolvtype-keeper ./usr/lib/tolvtype/lib/libonnxruntime.so.1 \
    ./usr/share/tolvtype/Info.json ./usr/share/tolvtype/layouts/zh.json \
    ./usr/share/ibus/component/tolvtype.xml ./usr/share/doc/tolvtype/copyright ./usr/share/man/man1/tolvtype.1.gz; do
  grep -q " $expected\( \|$\)" "$work/listing" || fail "the package lacks $expected"
done

grep -q " ./usr/share/tolvtype/packs/" "$work/listing" && fail "the program's package holds packs"

# The language packs' package.
data_deb="$folder/tolvtype-data_${version}_all.deb"
[ -f "$data_deb" ] || { echo "FAIL: no $data_deb; the package folder holds: $(ls "$folder")"; exit 1; }
[ "$(dpkg-deb -f "$data_deb" Architecture)" = all ] || fail "the data package is for $(dpkg-deb -f "$data_deb" Architecture)"
[ -z "$(dpkg-deb -f "$data_deb" Depends)" ] || fail "the data package depends on $(dpkg-deb -f "$data_deb" Depends)"
case ", $(dpkg-deb -f "$deb" Depends)," in
  *", tolvtype-data (= $version),"*) ;;
  *) fail "the program's package does not depend on tolvtype-data (= $version): $(dpkg-deb -f "$deb" Depends)" ;;
esac
dpkg-deb --fsys-tarfile "$data_deb" | tar -tv --numeric-owner >"$work/data-listing"
while read -r mode owner _ _ _ path rest; do
  case "$path" in
    ./usr/share/tolvtype/packs/*|./usr/share/doc/tolvtype-data/*) ;;
    ./|./usr/|./usr/share/|./usr/share/tolvtype/|./usr/share/doc/) ;;
    *) fail "$path lies outside the data package's folders" ;;
  esac
  [ "$owner" = "0/0" ] || fail "$path is owned by $owner, not root"
  case "$mode" in
    drwxr-xr-x|-rw-r--r--) ;;
    *) fail "$path has mode $mode" ;;
  esac
done <"$work/data-listing"
for expected in ./usr/share/tolvtype/packs/zh/zh.imlx ./usr/share/tolvtype/packs/zh/.installed.json \
    ./usr/share/doc/tolvtype-data/copyright ./usr/share/doc/tolvtype-data/changelog.gz; do
  grep -q " $expected\( \|$\)" "$work/data-listing" || fail "the data package lacks $expected"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
dpkg-deb -x "$data_deb" "$root"
lib="$root/usr/lib/tolvtype"

# Libraries from the program's own folder, through run paths relative to it.
for file in "$lib/TolvType" "$lib"/lib/*; do
  paths=$(readelf -d "$file" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p')
  case "$paths" in
    ''|'$ORIGIN'|'$ORIGIN/lib') ;;
    *) fail "$(basename "$file") searches its libraries in $paths" ;;
  esac
done
if [ -n "$(find "$root" -type l -lname '/*')" ]; then
  fail "absolute links: $(find "$root" -type l -lname '/*' -printf '%P -> %l ')"
fi
ldd "$lib/TolvType" >"$work/ldd"
grep -q 'not found' "$work/ldd" && fail "the program misses libraries: $(grep 'not found' "$work/ldd")"
# The program loads the OCR library from its folder when it first needs it.
ldd "$lib/lib/libnuvesk_ocr.so.1" >"$work/ldd-ocr"
grep -q 'not found' "$work/ldd-ocr" && fail "the OCR library misses libraries: $(grep 'not found' "$work/ldd-ocr")"
for private in libnuvesk_common.so.1 libonnxruntime.so.1; do
  grep -q "$private => $lib/lib/$private " "$work/ldd-ocr" || fail "$private does not come from the program's folder"
done
grep -q libgdal "$work/ldd-ocr" && fail "the OCR library brings GDAL: $(grep libgdal "$work/ldd-ocr")"
for link in "$root"/usr/share/tolvtype/Fonts/*; do
  target=$(realpath -m "/usr/share/tolvtype/Fonts/$(readlink "$link")")
  dpkg-query -S "$target" >/dev/null 2>&1 ||
    fail "font link $(basename "$link") leads to $target, which no installed font package holds"
done
if grep -rlIF "$build" "$root" >"$work/mentions"; then
  fail "files name the build folder: $(cat "$work/mentions")"
fi

# The unpacked program, called through the command's link, takes the bundle
# beside it (its version, its packs), not the build's, and changes nothing
# below where it lies.
find "$root" -printf '%P %s %T@\n' | sort >"$work/before"
home="$work/home"
mkdir -p "$home"
run() {
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
    QT_QPA_PLATFORM=offscreen IBUS_ADDRESS= TOLV_BUNDLE= "$root/usr/bin/tolvtype" "$@" >"$work/out" 2>&1
}
run --version || fail "--version: $(cat "$work/out")"
grep -q "^TolvType $version(构建 " "$work/out" || fail "--version printed: $(cat "$work/out")"
run --install-packs || fail "--install-packs: $(cat "$work/out")"
grep -q "^随包语种:.*zh" "$work/out" || fail "--install-packs found no shipped packs: $(cat "$work/out")"
run --query zh nihao || fail "--query zh nihao: $(cat "$work/out")"
grep -q "你好" "$work/out" || fail "--query zh nihao does not offer 你好: $(cat "$work/out")"
find "$root" -printf '%P %s %T@\n' | sort >"$work/after"
diff "$work/before" "$work/after" >"$work/changes" || fail "the program changed its installed files: $(cat "$work/changes")"

# The component starts the installed program and offers TolvType's engine.
component="$root/usr/share/ibus/component/tolvtype.xml"
grep -q "<exec>/usr/lib/tolvtype/TolvType</exec>" "$component" || fail "the component does not start /usr/lib/tolvtype/TolvType"
grep -q "<name>$app</name>" "$component" || fail "the component offers no engine $app"
# GNOME lists a source under each language and the one of every language
# among the others; its settings and IBus's setup tool open TolvType's
# settings for each.
for language in zh_CN mn bo ug kk en other; do
  grep -q "<language>$language</language>" "$component" || fail "the component lists no engine under $language"
done
grep -q "<name>$app.mn_cyrl</name>" "$component" || fail "the component offers no engine of Cyrillic Mongolian"
grep -q "<setup>/usr/lib/tolvtype/TolvType --settings</setup>" "$component" || fail "the component names no setup command"
grep -q "<icon>$app</icon>" "$component" || fail "the component names no icon of the package"
for engine in $(sed -n 's|.*<name>\(cn\.sarvelun\.inputmethod\.TolvType\(\.[a-z_]*\)\{0,1\}\)</name>.*|\1|p' "$component"); do
  setup="$root/usr/share/applications/ibus-setup-$engine.desktop"
  [ -f "$setup" ] || { fail "no setup entry for the engine $engine"; continue; }
  desktop-file-validate "$setup" || fail "desktop-file-validate of the setup entry of $engine"
  grep -qx "Exec=/usr/lib/tolvtype/TolvType --settings" "$setup" || fail "the setup entry of $engine does not open the settings"
done

desktop-file-validate "$root/usr/share/applications/$app.desktop" || fail "desktop-file-validate"
grep -qx "Exec=tolvtype --settings" "$root/usr/share/applications/$app.desktop" || fail "the desktop entry does not open the settings"
# The settings window is known by its X class on X11 and its application id
# (the desktop file's name, which the program gives it) on Wayland.
grep -qx "StartupWMClass=TolvType" "$root/usr/share/applications/$app.desktop" || fail "the desktop entry names no window class"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app.metainfo.xml" || fail "appstreamcli validate"

# The copyright files read as Debian's format, the program's naming the
# libraries' and fonts' sources, the data package's every shipped pack, and
# each has the text of every licence it names.
/usr/bin/python3 - "$root" <<'EOF' || fail "copyright file"
import sys
from pathlib import Path
from debian.copyright import Copyright

root = Path(sys.argv[1])
share = root / "usr/share/tolvtype"
shipped = {
    "tolvtype": [f"usr/share/tolvtype/Fonts/{p.name}" for p in sorted((share / "Fonts").iterdir())]
    + ["usr/lib/tolvtype/lib/libonnxruntime.so.1", "usr/share/tolvtype/emoji_catalog.tsv"],
    "tolvtype-data": [f"usr/share/tolvtype/packs/{p.name}/*" for p in sorted((share / "packs").iterdir())],
}
faults = []
for package, files in shipped.items():
    with open(root / "usr/share/doc" / package / "copyright", encoding="utf-8") as f:
        copyright = Copyright(f, strict=True)
    covered = {name for p in copyright.all_files_paragraphs() for name in p.files}
    missing = [name for name in files if name not in covered]
    texts = {p.license.synopsis for p in copyright.all_license_paragraphs()}
    named = set()
    for p in copyright.all_files_paragraphs():
        if not p.license.text:
            named.update(n.strip("()") for n in p.license.synopsis.replace(" or ", " and ").split(" and "))
    untold = sorted(named - texts)
    if missing or untold:
        faults.append(f"{package}: no paragraph for {missing}; no text of {untold}")
if faults:
    sys.exit("; ".join(faults))
EOF

# lintian: no error, and even pedantic no hardening and no spelling tag; its
# warnings are shown.
for package in "$deb" "$data_deb"; do
  lintian --fail-on error --pedantic -I --tag-display-limit 0 "$package" >"$work/lintian" 2>&1 || {
    cat "$work/lintian"
    fail "lintian reports errors in $(basename "$package")"
  }
  if grep -E ': (hardening-|spelling-error-)' "$work/lintian" >"$work/lintian-tags"; then
    fail "lintian tags $(basename "$package"): $(cat "$work/lintian-tags")"
  fi
  sed 's/^/lintian: /' "$work/lintian"
done

# The fcitx5 add-on's package.
addon_deb="$folder/tolvtype-fcitx5_${version}_amd64.deb"
[ -f "$addon_deb" ] || { echo "FAIL: no $addon_deb; the package folder holds: $(ls "$folder")"; exit 1; }
dpkg-deb --fsys-tarfile "$addon_deb" | tar -tv --numeric-owner >"$work/addon-listing"
addons=./usr/lib/x86_64-linux-gnu/fcitx5
while read -r mode owner _ _ _ path rest; do
  case "$path" in
    $addons/libtolvtype.so|./usr/share/fcitx5/addon/tolvtype.conf|./usr/share/fcitx5/inputmethod/tolvtype.conf) ;;
    ./usr/share/fcitx5/inputmethod/$app.*.conf) ;;
    ./usr/share/doc/tolvtype-fcitx5) [ "$rest" = "-> tolvtype" ] || fail "$path leads $rest, not to tolvtype" ;;
    ./|./usr/|./usr/lib/|./usr/lib/x86_64-linux-gnu/|$addons/|./usr/share/|./usr/share/doc/) ;;
    ./usr/share/fcitx5/|./usr/share/fcitx5/addon/|./usr/share/fcitx5/inputmethod/) ;;
    *) fail "$path lies outside the add-on package's folders" ;;
  esac
  [ "$owner" = "0/0" ] || fail "$path is owned by $owner, not root"
  case "$mode" in
    drwxr-xr-x|-rw-r--r--|lrwxrwxrwx) ;;
    *) fail "$path has mode $mode" ;;
  esac
done <"$work/addon-listing"
for expected in $addons/libtolvtype.so ./usr/share/fcitx5/addon/tolvtype.conf ./usr/share/fcitx5/inputmethod/tolvtype.conf \
    ./usr/share/fcitx5/inputmethod/$app.mn_cyrl.conf; do
  grep -q " $expected\( \|$\)" "$work/addon-listing" || fail "the add-on package lacks $expected"
done
addon_depends=$(dpkg-deb -f "$addon_deb" Depends)
for dependency in "tolvtype (= $version)" fcitx5 libfcitx5core7; do
  case ", $addon_depends," in *", $dependency"[,\ ]*) ;; *) fail "the add-on package does not depend on $dependency: $addon_depends" ;; esac
done
case "$(dpkg-deb -f "$deb" Depends)" in *fcitx*) fail "the program's package depends on fcitx5: $(dpkg-deb -f "$deb" Depends)" ;; esac
addon_root="$work/addon-root"
dpkg-deb -x "$addon_deb" "$addon_root"
grep -qx 'Library=libtolvtype' "$addon_root/usr/share/fcitx5/addon/tolvtype.conf" || fail "the add-on's .conf names another library"
nm -D --defined-only "$addon_root/usr/lib/x86_64-linux-gnu/fcitx5/libtolvtype.so" | grep -q ' fcitx_addon_factory_instance$' ||
  fail "the add-on library has no fcitx5 factory"
if grep -rlIF "$build" "$addon_root" >"$work/addon-mentions"; then
  fail "add-on files name the build folder: $(cat "$work/addon-mentions")"
fi
lintian --fail-on error --tag-display-limit 0 "$addon_deb" >"$work/addon-lintian" 2>&1 || {
  cat "$work/addon-lintian"
  fail "lintian reports errors in the add-on package"
}
sed 's/^/lintian: /' "$work/addon-lintian"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "ok: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB; $(basename "$data_deb"), $(du -k "$data_deb" | cut -f1) KiB; $(basename "$addon_deb"), $(du -k "$addon_deb" | cut -f1) KiB"
