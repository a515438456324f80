// The corpus of hostile picture files: made at run time from the real pictures of
// make-corpus.sh (cut short, bytes flipped, header fields set to enormous or impossible values,
// trailing bytes) and the files that are no picture at all.
#pragma once

#include <string>
#include <vector>

// What the game must do with a case once it is confirmed in the open-file dialog.
enum Expect {
    EXPECT_LOAD,         // a new game on the file's picture
    EXPECT_FAILURE,      // "File did not load properly.", then the picture from before
    EXPECT_EITHER,       // one of those two, with nothing else
    EXPECT_NOTHING,      // the dialog gives no file: nothing happens and nothing is shown
    EXPECT_FOLDER_OPENS  // the dialog opens the folder and stays; cancelling it changes nothing
};

struct CorpusCase {
    std::string group;  // bmp, gif, jpeg or files
    std::string name;   // what the case is, for the report
    std::string path;   // the Windows path typed into the dialog's file name box
    Expect expect;
    long long bytes;             // the file's size, -1 when there is no file
    bool holdOpen;               // the driver holds the file open without sharing during the case
    std::string loadFirst = "";  // a good picture that the game loads just before the case
    // A fault of the platform's open-file dialog that the case is known to set off under Wine, in
    // the dialog's code and before the game has the name: reported, not held against the game.
    std::string platformFault = "";
};

const char* ExpectName(Expect expect);

// The groups that MakeCorpus knows, in order.
extern const char* const CORPUS_GROUPS[];
extern const int CORPUS_GROUP_COUNT;

// Makes the group's files in workFolder (Windows paths) from the real pictures in baseFolder and
// lists its cases; a sample cuts and damages only the first picture of each format. False, with
// the reason reported, when a file cannot be made.
bool MakeCorpus(const std::string& group, const std::string& baseFolder, const std::string& workFolder, bool sample,
                std::vector<CorpusCase>* cases);

// The real picture that every group starts from and goes back to after a case that loaded.
std::string BasePicturePath(const std::string& baseFolder);
