// The storage layer; its codec arrives in cfb/.
