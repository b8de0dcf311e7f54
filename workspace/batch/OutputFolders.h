#pragma once
// The history of output folders behind the main window's folder combo box: the rows (folders,
// most recent first, then a clearing row) and the configuration text that keeps them ("|" before
// each folder, the most recent last).
#include <string>

class TStrings;

// The clearing row's text when the program builds or extends the list.
std::string ClearRowText();

// Rows from "Output" "OutputPath" and "OutPutPathList"; the row to select.
int LoadOutputFolderRows(TStrings& Rows);
// The "OutPutPathList" text of the rows (the last row is the clearing row); Text stands for a
// list of one row or none.
std::string OutputFolderHistoryText(const TStrings& Rows, const std::string& Text);
// Puts a folder at the head of the rows; the row to select. False when it was a row already.
bool AddOutputFolderRow(TStrings& Rows, const std::string& Folder, int& Selected);
// The default output folder selected, inserted first when it is not a row; false when it was
// a row already.
bool AddDefaultFolderRow(TStrings& Rows, int& Selected);
