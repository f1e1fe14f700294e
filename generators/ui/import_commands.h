// The imports of the running program: another position through the position files' import
// command, the model files the import programs and the CAD program leave beside the position,
// and the CSV tables with their open dialog. The source is read and checked before the
// replace-or-add question; the program plugs these into its commands.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

class QWidget;

namespace rumo {

class PositionImport;

// The import of another position for set_position_import.
PositionImport& gen_position_import();

// Plugs the imports into the position files' import command and the launches of the import
// programs (on), or takes them out again.
void gen_install_imports(bool on);

// The three steps of an import program's or the CAD program's model file: read and check it
// (false: reported, nothing to ask), the question (kind = system type, preset = source kind), and
// the merge (-1 when the file cannot be read).
bool gen_import_check(const std::string& file);
int gen_import_ask_mode(QWidget* window, int kind, int preset);
int gen_import_read_model(const std::string& file, int with_loads);

// The open dialog of the CSV import: several existing ".csv" files and the direction signs (a
// box per axis, checked for a reversed axis). False when cancelled.
bool csv_choose_files(QWidget* owner, std::vector<std::filesystem::path>& files,
                      std::array<double, 3>& signs);

// The CSV import of the menu: the open dialog, the tables read and checked, then the import.
// Returns the absolute mode, 0 when nothing was imported.
int csv_import_command(QWidget* owner);

}  // namespace rumo
