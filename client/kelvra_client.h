// The client-description layer: one client's fitting request in words (the
// vocabulary of docs/client-format.md), read from JSON or batch CSV rows and
// validated; fitted through the library; written as a table, JSON, tidy CSV
// rows or an SPLogram. kelvra-fit, the Python package and the fitting page
// all link this one layer, so every front end speaks the same words.
#ifndef KELVRA_CLIENT_KELVRA_CLIENT_H
#define KELVRA_CLIENT_KELVRA_CLIENT_H

#include "batch_rows.h"      // clients from batch CSV rows
#include "client.h"          // the client record
#include "client_checks.h"   // what every client must hold, whichever reader
#include "client_json.h"     // clients from JSON
#include "data_folder.h"     // the data file checked before it is loaded
#include "fitting.h"         // fit_client and the Fit it returns
#include "input_error.h"     // the error every reader throws, with where it is
#include "output.h"          // table, JSON and tidy CSV writers
#include "session.h"         // a session: both ears, one binaural decision
#include "session_json.h"    // client files of either form
#include "session_output.h"  // a session's table, JSON and CSV
#include "splogram.h"        // the SPLogram as SVG
#include "text.h"            // valid UTF-8 and visible text for outputs and messages
#include "units.h"           // the unit of every output quantity
#include "vocabulary.h"      // the words for the library's enumerations

#endif
