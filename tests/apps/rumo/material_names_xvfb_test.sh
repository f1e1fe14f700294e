#!/usr/bin/env bash
# Runs the real rumo under an X server (tests/support/xvfb_run.sh) with a user material database
# (the host setting "usermatdoc") whose steel grades carry their thickness range, as steel is
# often named: "S355 Süd" and "S355 ≤40 Süd" under the sample's design code, DIN 18800, whose
# first steel is S235 (fyk 240). On the page "Materialien" of the object dialog the sample's
# material is taken from the database ("Auswahl"), then:
#  1. "S355 Süd" chosen in the list and saved with "Sp": the model file's material is S355 Süd
#     with fyk 345.
#  2. "S355 ≤40 Süd" chosen: no material can hold "≤", so a box names the grade and the sign, and
#     "Sp" saves the material as it was (S355 Süd, 345), never S235 with 240 in its place.
# What the boxes said is read from RUMO_MESSAGE_LOG, the saved materials with material_values.
# Usage: material_names_xvfb_test.sh <rumo> <material_values> <sample.rmo>
set -uo pipefail
rumo=$1 material_values=$2 sample=$3
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
# shellcheck source=rumo_boxes.sh
source "$(dirname "$0")/rumo_boxes.sh"

cat > "$work/user.material.dat" << 'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Materialdatenbank><Material Name="Stahl"><Gruppe Name="Baustahl"><Norm Name="DIN 18800">
  <Eigenschaft Kurzname="E" Wert01="210000"/><Eigenschaft Kurzname="G" Wert01="81000"/>
  <Eigenschaft Kurzname="alpha_t" Wert01="1.2e-05"/><Eigenschaft Kurzname="gamma" Wert01="78.5"/>
  <Eigenschaft Kurzname="gamma_m" Wert01="1.1"/><Eigenschaft Kurzname="fuk" Wert01="490"/>
  <Objekt Name="S355 Süd"><Eigenschaft Kurzname="fyk" Wert01="345"/></Objekt>
  <Objekt Name="S355 ≤40 Süd"><Eigenschaft Kurzname="fyk" Wert01="355"/></Objekt>
</Norm></Gruppe></Material></Materialdatenbank>
XML
mkdir -p "$work/config"
printf '[suite]\nusermatdoc=%s\n' "$work/user.material.dat" > "$work/config/host.ini"
p="$work/p"
copy_sample "$p/portal.rmo"

materials() { "$material_values" "$p/portal.rmo" || fail "the position cannot be read"; }
# The list "Auswahl" opened with a click; its last entry is the user's last grade.
choose_from_list() {  # keys in the open list
  click "$object" 400 89
  # shellcheck disable=SC2068 # each argument is a key
  press "$object" $@ Return
}
saved() {  # label, the material line expected
  : > "$log"
  save_button
  idle
  [ "$(boxes)" -eq 0 ] || fail "$1: a box at \"Sp\": $(cat "$log")"
  [ "$(materials)" = "$2" ] || fail "$1: the saved material is \"$(materials)\", not \"$2\""
}

start_rumo "$p/portal.rmo"
[ "$(materials)" = "1 1 235.00 S 235" ] || fail "the sample's material is $(materials)"
object=$(find_window "Objektdialog" 10) || fail "no object dialog"
click "$object" 275 18  # the tab "Materialien"
click "$object" 247 89  # "Auswahl"
[ "$(boxes)" -eq 0 ] || fail "a box at \"Auswahl\": $(cat "$log")"

choose_from_list End Up
[ "$(boxes)" -eq 0 ] || fail "\"S355 Süd\": a box: $(cat "$log")"
saved "S355 Süd" "1 201 345.00 S355 Süd"
echo "ok   \"S355 Süd\" chosen and saved as itself"

choose_from_list End
if ! box=$(box_window 10); then
  save_button
  idle
  fail "\"S355 ≤40 Süd\": no box, and \"Sp\" saved \"$(materials)\""
fi
has "Materialdatenbank, DIN 18800: der Name \"S355 ≤40 Süd\" enthält das Zeichen \"≤\"" ||
  fail "\"S355 ≤40 Süd\": the box does not name the grade and the sign: $(cat "$log")"
press "$box" Return
[ "$(boxes)" -eq 1 ] || fail "\"S355 ≤40 Süd\": not one box: $(cat "$log")"
saved "S355 ≤40 Süd" "1 201 345.00 S355 Süd"
echo "ok   \"S355 ≤40 Süd\" refused by name; the material saved stays S355 Süd"

stop
