/*
 * Names the data file of a folder and puts the library's verdict on it into words for the user.
 * Each message starts with the file's path, and an empty string means that the file can be loaded.
 */
#include "data_folder.h"

#include <tarvik/kelvra.h>

#include <filesystem>

namespace kelvra_client {

std::string data_file_path(const std::string& folder) {
    // UTF-8 in and out, on Windows too (where a narrow path is read in another code page).
    return (std::filesystem::u8path(folder) / "kelvra.dat").u8string();
}

std::string data_folder_problem(const std::string& folder) {
    // Stays null when the library names no table. The test below is needed because a std::string
    // must not be built from a null pointer.
    const char* first = nullptr;
    int count = 0;
    const Tarvik::Data_File_Check found =
        Tarvik::Kelvra::check_tarvik_path(folder.c_str(), &first, 1, &count);
    const std::string file = data_file_path(folder);
    const std::string table = first != nullptr ? first : "";
    // Only the out-of-memory case leaves the switch. The return after it also gives the function a
    // result for a value that has no case here.
    switch (found) {
        case Tarvik::DATA_FILE_COMPLETE:
            return "";
        case Tarvik::DATA_FILE_LACKS_TABLE:
            return file + ": lacks the table \"" + table +
                   "\" (the file is damaged or truncated, or made for another version)";
        case Tarvik::DATA_FILE_DAMAGED_TABLE:
            return file + ": the table \"" + table +
                   "\" is damaged (no element, or a level that is not a number or beyond "
                   "+-1000)";
        case Tarvik::DATA_FILE_UNREADABLE:
            return file + ": cannot read the file (missing, empty or unreadable)";
        case Tarvik::DATA_FILE_NO_RECORD:
            return file + ": no record found (the file is damaged, or enciphered with another key)";
        case Tarvik::DATA_FILE_DIGEST_BROKEN:
            return file + ": digest #crc does not match the records: the file is damaged";
        case Tarvik::DATA_FILE_OUT_OF_MEMORY:
            break;
    }
    return file + ": out of memory while checking the file";
}

}  // namespace kelvra_client
