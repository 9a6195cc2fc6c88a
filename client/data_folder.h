// The data folder a front end loads: the library's check of its kelvra.dat,
// worded for the user. kelvra-fit, the Python package and the page refuse a
// file that lacks a table the library reads, naming it, before loading it.
#ifndef KELVRA_CLIENT_DATA_FOLDER_H
#define KELVRA_CLIENT_DATA_FOLDER_H

#include <string>

namespace kelvra_client {

// The data file of a folder, as the messages name it.
std::string data_file_path(const std::string& folder);

// "" when the folder's kelvra.dat can be loaded and holds every table the
// library reads (Kelvra::check_tarvik_path); otherwise why not, naming the
// file and the first table it lacks or holds damaged.
std::string data_folder_problem(const std::string& folder);

}  // namespace kelvra_client

#endif
