/*
 * Turns the raw pointers of the C interface into references and owned data, then passes each call
 * to the model code. Opening a model with or without a parent ends in the same function, which
 * takes over the arguments before it checks anything. What an open function returns carries a
 * reference that the matching client close gives up.
 */
#include "core/models/model.h"

using namespace qf;
using namespace qf::models;

QFModels_Factory* QFModels_Factory_clientOpen(QFModels_Executor* executor, QFModels_Server* server) {
    // Owned before the executor is checked, so the server isn't left without an owner when this
    // returns null.
    Owned<QFModels_Server> ownedServer(server);
    return executor ? makeRef<Factory>(executor, ownedServer.release()).leak() : nullptr;
}

void QFModels_Factory_clientClose(QFModels_Factory* factory) {
    if (factory) factory->release();
}

QFModels_Model* QFModels_Factory_clientOpenModel(QFModels_Factory* factory, const char* name, QFModels_ServerData* args,
                                                 QFModels_Observer* observer, void* context) {
    return QFModels_Factory_Model_clientOpenModel(factory, nullptr, name, args, observer, context);
}

QFModels_Model* QFModels_Model_clientOpenModel(QFModels_Model* parent, const char* name, QFModels_ServerData* args,
                                               QFModels_Observer* observer, void* context) {
    // A null parent gives a null factory, which the shared function refuses after it has taken
    // over args.
    Factory* factory = parent ? &parent->factory() : nullptr;
    return QFModels_Factory_Model_clientOpenModel(factory, parent, name, args, observer, context);
}

QFModels_Model* QFModels_Factory_Model_clientOpenModel(QFModels_Factory* factory, QFModels_Model* parent,
                                                       const char* name, QFModels_ServerData* args,
                                                       QFModels_Observer* observer, void* context) {
    ModelData arguments(args);
    if (!factory || !observer) return nullptr;
    // The caller now holds the reference that closeClientSide() adopts later.
    return Model::open(*factory, parent, name, std::move(arguments), observer, context).leak();
}

void QFModels_Model_clientPostEvent(QFModels_Model* model, void*, const char* name, QFModels_ServerData* data) {
    // Wrapped before the null check, so the data has an owner even without a model.
    ModelData values(data);
    if (model) model->postEvent(name, std::move(values));
}

void QFModels_Model_clientSetSuspendUpdates(QFModels_Model* model, bool suspend) {
    if (model) model->setSuspended(suspend);
}

// Uses up the caller's reference, so the pointer must not be used afterwards.
void QFModels_Model_clientClose(QFModels_Model* model) {
    if (model) model->closeClientSide();
}

void QFModels_Model_serverPostDataFromLua(QFModels_Model* model, lua_State* L, int firstIndex) {
    if (model) model->postValues(L, firstIndex);
}

void QFModels_Model_serverPostError(QFModels_Model* model, const char* text) {
    if (model) model->postError(text);
}

void QFModels_Model_serverPostDone(QFModels_Model* model) {
    if (model) model->postDone();
}

void QFModels_Model_serverSetDeliverAllValues(QFModels_Model* model) {
    if (model) model->deliverAllValues();
}

void QFModels_Model_serverClose(QFModels_Model* model) {
    if (model) model->closeServerSide();
}
