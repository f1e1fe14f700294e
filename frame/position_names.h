// Names of a position's files: the undo copies and where they live, the files the delete button of
// the open dialog may remove, the companions "Speichern unter..." takes along, and the defaults
// template. Every name is a full path built from the position's own path, never from the working
// folder.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/app_settings.h"

namespace rumo {

// The ring size M within UNDO_LEVELS_MIN..UNDO_LEVELS_MAX.
int clamp_undo_levels(int levels);

// A position path without its extension: "/proj/Halle1.rmo" gives "/proj/Halle1".
std::filesystem::path position_base(const std::filesystem::path& position);

// Copy n of the model file ("<undo base>~NN.~rmo") or of the section database ("~NN.~teq").
std::filesystem::path undo_model_copy(const std::filesystem::path& undo_base, int n);
std::filesystem::path undo_section_copy(const std::filesystem::path& undo_base, int n);

// The folder under which the undo copies of all positions live when they are kept in the
// temporary folder: one folder per user, readable by that user only. Empty when no such folder can
// be made safely (another owner, wider permissions); the copies then stay beside the position.
std::filesystem::path private_undo_root();
// Tests point the private folder somewhere of their own (empty path: back to the default).
void set_private_undo_root(const std::filesystem::path& root);

// The undo base of a position: beside it, or in the private folder under a key made from its full
// path, so that positions of the same name in different folders never share copies.
std::filesystem::path undo_base_for(const std::filesystem::path& position, bool in_temp);
// The folder of the position's copies in the private folder (that of undo_base_for), without
// making it or the private folder; empty when there is no private folder.
std::filesystem::path private_undo_folder(const std::filesystem::path& position);
// Removes the undo copies of the position whose model file is `position` from the private folder,
// with what killed writes of them left (as the ring's reset does), and then its folder there when
// that is empty. The caller makes sure that nobody holds the position.
void remove_private_undo_copies(const std::filesystem::path& position);

// The model file a copy chosen under `chosen` is written to: the name with ".rmo", where ".RMO"
// (any case) and an old database's ".rdb" become ".rmo" since the copy is written in the current
// format under the position's name, and ".rmo" added to any other name ("Halle.2" gives
// "Halle.2.rmo"), so that the file written is the position that is open afterwards.
std::filesystem::path save_as_model_path(const std::filesystem::path& chosen);

// Where a name chosen to open or create a position leads: an existing model file (".kv1" read as
// ".rdb"), a new position in an existing folder, or a folder that does not exist.
enum class PositionPlace { existing, new_position, folder_missing };
PositionPlace position_place(const std::filesystem::path& chosen);

// Whether a name typed into the open dialog may be handed to the delete button: not empty or
// blank, and a name in the dialog's folder (no "/", neither "." nor ".."). Wildcard characters are
// part of a name like any other: the files are chosen by position_files, not by a pattern.
bool deletable_position_name(std::string_view typed);
// The name in `folder` of the position that the delete button was given: the typed name where
// deletable_position_name takes it, or the last part of a path (full or relative) whose folder is
// `folder` itself. Empty for a name of another folder, a folder's name and a blank one.
std::string position_name_in_folder(const std::filesystem::path& folder, std::string_view typed);

// Which position a file belongs to: that whose name it extends furthest. A position is a model
// file "<name>.rmo" or "<name>.rdb" (any case), or a live lock "<name>.rmo.~lck", as a new
// position has before its first save. The position "A" has the files "A." + an extension without
// further dots and "A~" + anything, unless a longer position name claims them: "A.b~notes" is the
// position A.b's, "A~x.rtf" and "A~x~y" are A~x's, "A~x~y.rtf" is A~x~y's where that is a
// position too. Temporary files of a write (live or dead) and lock files are nobody's.

// The files of the position `base` (folder and name without extension) that its deletion removes:
// the plain files (no links, folders or pipes) named base + "." + an extension without further
// dots, and its companions (below), that no longer position claims. Names are compared
// case-sensitively, as the file system does.
std::vector<std::filesystem::path> position_files(const std::filesystem::path& base);

// The plain files named base + "~" + anything that are base's own by the rule above: undo copies,
// exchange files, documents, pictures, a user's "base~notes".
std::vector<std::filesystem::path> position_companions(const std::filesystem::path& base);

// One reading of a folder, for a command that asks about many of its names: the rule above over
// what was read. With `prefix` only the names that begin with it are kept (and asked about).
class PositionFolder {
  public:
    using Stems = std::set<std::string, std::less<>>;
    explicit PositionFolder(const std::filesystem::path& folder, std::string_view prefix = {});
    // position_files, position_companions and claiming_position of the position `stem` here.
    std::vector<std::filesystem::path> files(std::string_view stem) const;
    std::vector<std::filesystem::path> companions(std::string_view stem) const;
    std::filesystem::path claiming(std::string_view stem, std::string_view name) const;
    // The undo copies beside the position `stem` ("<stem>~NN.~rmo", "~NN.~teq"), plain files.
    std::vector<std::filesystem::path> undo_copies(std::string_view stem) const;
    // The names "<stem>.rmo" and "<stem>.rdb" in any case under which something exists.
    std::vector<std::filesystem::path> model_files(std::string_view stem) const;
    // Whether something of the name `name` was there.
    bool contains(std::string_view name) const;
    // Whether `stem` is a position here: it has a model file, or a live lock.
    bool is_position(std::string_view stem) const;
    // Whether the position `stem` has a live lock here (asked once, when first wanted).
    bool is_held(std::string_view stem) const;
    // The names that have a lock file here, live or not.
    const Stems& locked() const { return locked_; }
    // The position, when `name` is one of the undo copies of a position with a live lock here
    // ("P" for "P~00.~rmo" while P is held); empty otherwise. Such a copy is its holder's, never
    // a file of a position "P~00" to delete.
    std::string held_undo_copy(std::string_view name) const;

  private:
    // Names with their kinds: regular, symlink, directory or unknown (any other).
    using Entries = std::vector<std::pair<std::string, std::filesystem::file_type>>;
    Entries::const_iterator first_with(std::string_view stem) const;
    std::vector<std::filesystem::path> own(std::string_view stem, bool with_dot,
                                           bool with_tilde) const;
    std::filesystem::path folder_, read_;
    Stems models_, locked_;
    mutable std::map<std::string, bool, std::less<>> live_;
    Entries entries_;  // sorted by name
};

// The companions of `base` that "Speichern unter..." copies to the new name: those whose
// extension is neither ".rtf" nor ".bmp" (in any case), nor the journal ".~pair" or kept old file
// ".~old" of a save of the pair.
std::vector<std::filesystem::path> save_as_companions(const std::filesystem::path& base);

// The model file's name "<name>.rmo" of a lock file's name "<name>.rmo.~lck"; empty for any other
// name.
std::string locked_model_name(std::string_view name);

// The other position (its folder and name without extension) whose file `file`, named base + "~" +
// something (or base + "." + something) in base's folder, is by the rule above, whether it exists
// or not: "/p/P~x" for "/p/P~x.rtf" where "P~x" is a position, "/p/P.b" for "/p/P.b~notes" where
// "P.b" is one. Empty when the name is base's own. Only the names that `file` extends are looked
// up, so the cost does not grow with the folder.
std::filesystem::path claiming_position(const std::filesystem::path& base,
                                        const std::filesystem::path& file);

// The model file of the position `base`: "<base>.rmo", or "<base>.rdb" where only that exists.
std::filesystem::path position_model_file(const std::filesystem::path& base);

// Why the document `document` that a user named for the position `base` ("<base>~<name>.rtf")
// is not written: its name belongs to another position (claiming_position). The text names the
// document and that position's model file; empty when the name is base's own.
std::string other_position_document(const std::filesystem::path& base,
                                    const std::filesystem::path& document);

// What "Speichern unter..." from the position `from` (folder and name without extension; empty
// when none is open) to the model file `model` writes: the model file, its section database
// (`with_sections`), and under the new name the companions of `from` (save_as_companions, without
// its undo copies, which go before) and its generator file ".gen".
struct SaveAsFiles {
    std::vector<std::filesystem::path> written;  // every name written, the model file first
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> copies;  // from, to
    // A companion left behind because its new name belongs to yet another position.
    struct Refused {
        std::filesystem::path file, target;
        std::filesystem::path other;  // that position's model file
    };
    std::vector<Refused> refused;
    // The new position's model file in another spelling ("Q.RMO", "Q.rdb"): the copy, written as
    // "Q.rmo", takes its place, and it goes once the copy is written.
    std::vector<std::filesystem::path> replaced;
};
SaveAsFiles save_as_files(const std::filesystem::path& from, const std::filesystem::path& model,
                          bool with_sections);
// The names among `files` under which something exists (a file, a link, a folder, ...).
std::vector<std::filesystem::path> existing_files(const std::vector<std::filesystem::path>& files);
// The question before "Speichern unter..." replaces `existing`, one name a line; a long list is cut
// after SAVE_AS_LISTED names with a line "…".
constexpr size_t SAVE_AS_LISTED = 12;
std::string save_as_replace_question(const std::vector<std::filesystem::path>& existing);
// The note that the companions `refused` (save_as_files) are not copied, one line each.
std::string save_as_refused_note(const std::vector<SaveAsFiles::Refused>& refused);

// The defaults template "KV-RUMO Vorbelegung.rmo" in "gets/vorlagendir", else in "gets/common" +
// "vorlagen", else in `fallback_folder`. `configured` says whether one of the settings named a
// folder.
std::filesystem::path defaults_template(const std::filesystem::path& fallback_folder,
                                        bool* configured = nullptr);

// Gives the owner write permission on `file` when it is a plain file without it; a link, and
// what it leads to, stay as they are.
void make_owner_writable(const std::filesystem::path& file);

// Copies `from` onto `to` through a temporary file beside `to`, so that `to` is either the old or
// the complete new file; a link named `to` is replaced, never written through. A read-only target
// is made writable first. False when it failed. Only a plain file of at most the size of the
// largest model file is read. `why`, when given, then names the reason unless `from` is missing.
bool copy_file_replacing(const std::filesystem::path& from, const std::filesystem::path& to,
                         std::string* why = nullptr);

// Moves a file, across file systems too; false when it failed (the source then stays).
bool move_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Warns about a position's file: `format` translated, its %s the path; `why`, when given, follows
// on a line of its own.
void warn_file(const char* format, const std::filesystem::path& path, const std::string& why = {});

}  // namespace rumo
