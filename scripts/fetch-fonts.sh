#!/usr/bin/env bash
# Fetches the look and feel's faces and their licence texts again from npm into resources/.
# The build never runs this: it embeds the files committed in resources/. Versions are pinned so a
# fresh fetch gives the same bytes; resources/README.md lists where each file comes from.
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# package@version  path-in-package  file-in-resources
fetch() {
    local package=$1 inner=$2 target=$3
    local tarball
    tarball=$(cd "$work" && npm pack --silent "$package")
    tar -xzf "$work/$tarball" -C "$work" "package/$inner"
    cp "$work/package/$inner" "resources/$target"
    rm -rf "$work/package"
    echo "resources/$target <- $package $inner"
}

fetch @expo-google-fonts/saira-condensed@0.4.1 600SemiBold/SairaCondensed_600SemiBold.ttf SairaCondensedSemiBold.ttf
fetch @expo-google-fonts/saira-condensed@0.4.1 LICENSE_FONT SairaCondensedOFL.txt
fetch @expo-google-fonts/syncopate@0.4.1 700Bold/Syncopate_700Bold.ttf SyncopateBold.ttf
fetch @expo-google-fonts/syncopate@0.4.1 LICENSE_FONT SyncopateApache2.0.txt
