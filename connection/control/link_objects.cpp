/*
 * Function-local statics: each object is built on first call and lives until the program exits.
 */
#include "connection/control/link_objects.h"

namespace tavro {

ModbusMaster& transmitterLink() {
  static ModbusMaster link;
  return link;
}

SerialPort& hartModemPort() {
  static SerialPort port;
  return port;
}

}  // namespace tavro
