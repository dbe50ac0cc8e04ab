#include "core/lua/ks_data.h"
#include "core/processor/observable.h"

using namespace qf;
using lua::Cargo;

Observable* QFRxNativeObservable_pushNew_L(lua_State* L) {
    return Observable::pushNew(L).get();
}

void QFRxNativeObservable_setCancelHandler(Observable* observable, QFRxNativeObservable_CancelHandler handler,
                                           void* context) {
    if (observable) observable->setCancelHandler(handler, context);
}

Observable* QFRxNativeObservable_retain(Observable* observable) {
    return Ref(observable).leak();
}

void QFRxNativeObservable_release(Observable* observable) {
    if (observable) observable->release();
}

bool QFRxNativeObservable_isDone(Observable* observable) {
    return !observable || observable->isDone();
}

void QFRxNativeObservable_sendAndReleaseTransitCargo(Observable* observable, HxTransitCargo* cargo) {
    if (observable && cargo) observable->sendData(Cargo::adopt(cargo));
}

void QFRxNativeObservable_sendData(Observable* observable, const void* bytes, size_t length) {
    if (observable && bytes) QFRxNativeObservable_sendQFMData(observable, KSDataImp_createByCopying(bytes, length));
}

void QFRxNativeObservable_sendQFMData(Observable* observable, Data* data) {
    Ref<Data> owned = adoptRef(data);
    if (observable) observable->sendData(lua::dataCargo(std::move(owned)));
}

void QFRxNativeObservable_sendNumber(Observable* observable, double number) {
    if (observable) observable->sendData(Cargo::of(number));
}

void QFRxNativeObservable_sendString(Observable* observable, const char* text) {
    if (observable && text) observable->sendData(Cargo::of(text));
}

void QFRxNativeObservable_sendBoolean(Observable* observable, int value) {
    if (observable) observable->sendData(Cargo::of(value != 0));
}

void QFRxNativeObservable_sendErrorViaTransitCargo(Observable* observable, HxTransitCargo* cargo) {
    if (observable && cargo) observable->sendError(Cargo::adopt(cargo));
}

void QFRxNativeObservable_sendErrorViaTransitCargoAndRelease(Observable* observable, HxTransitCargo* cargo) {
    QFRxNativeObservable_sendErrorViaTransitCargo(adoptRef(observable).get(), cargo);
}

void QFRxNativeObservable_sendErrorString(Observable* observable, const char* text) {
    if (observable && text) observable->sendError(Cargo::of(text));
}

void QFRxNativeObservable_sendErrorStringAndRelease(Observable* observable, const char* text) {
    QFRxNativeObservable_sendErrorString(adoptRef(observable).get(), text);
}

void QFRxNativeObservable_sendCompleted(Observable* observable) {
    if (observable) observable->sendDone();
}

void QFRxNativeObservable_sendCompletedAndRelease(Observable* observable) {
    QFRxNativeObservable_sendCompleted(adoptRef(observable).get());
}
