/*
 * Makes the document object: added to the container, built, then announced with addedToStage for
 * listeners that the build registered.
 */
#include "DocumentClass.h"

#include "openfl/events/Event.h"

std::shared_ptr<DocumentClass> DocumentClass::make(openfl::display::DisplayObjectContainer& current) {
  auto document = std::make_shared<DocumentClass>(Main::Key());
  current.addChild(document);
  document->build(Main::Key());
  openfl::events::Event added(openfl::events::Event::ADDED_TO_STAGE, false, false);
  document->dispatchEvent(added);
  return document;
}
